// The scenario verbs that stand in for the player's stick and keys.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/core/registry.h"
#include "platform/engine/engine.h"
#include "platform/frontend/headless/scenario.h"
#include "platform/input/input.h"

namespace engine {
namespace {

// Notes, each frame, what a walker would read.
class CharactersInputProbe : public Component {
 public:
  std::vector<std::string> seen;
  // Reading in the physics step shows the input at the moment a walker would act on it; down and
  // held are noted apart because they can differ.
  void onFixedStep() override {
    Input& in = engine().system<Input>();
    std::ostringstream line;
    line << engine().time().frameCount() << ": V=" << in.axis("Vertical")
         << (in.keyDown(Key::A) ? " A-down" : "") << (in.keyHeld(Key::A) ? " A-held" : "");
    seen.push_back(line.str());
  }
};
RC_REGISTER_COMPONENT(CharactersInputProbe, [](auto&) {});

class InputVerbsTest : public ::testing::Test {
 protected:
  InputVerbsTest() {
    auto scene = std::make_unique<Scene>("Input");
    probe = &scene->createObject({.name = "Probe"}).addComponent<CharactersInputProbe>();
    engine.runScene(std::move(scene));
  }
  int run(const std::string& text) { return runner.runText(text, "input.scenario"); }

  Engine engine;
  std::ostringstream out;
  // The runner is built from engine and out, so it has to be declared after both.
  scenario::Runner runner{engine, out, 0.02};  // one fixed step a frame
  CharactersInputProbe* probe = nullptr;
};

TEST_F(InputVerbsTest, AxisIsHeldUntilChangedAndKeyIsDownForExactlyOneFrame) {
  ASSERT_EQ(run("axis Vertical 0.5\n"
                "frames 2\n"
                "axis Vertical 0\n"
                "key A\n"
                "frames 1\n"),
            0)
      << out.str();
  // The axis shows 0.5 for two frames and then 0. A is down and held in frame 3 and neither in
  // frame 4, though no line of the scenario lets it go.
  EXPECT_EQ(probe->seen,
            (std::vector<std::string>{"1: V=0.5", "2: V=0.5", "3: V=0 A-down A-held", "4: V=0"}));
}

TEST_F(InputVerbsTest, ScriptAxisLosesToAStickPushedFurther) {
  // The sources keep separate values for one axis, and the one further from centre wins: -1 from
  // the joystick beats 0.3 from the script.
  engine.system<Input>().setAxis(InputSource::Joystick, "Horizontal", -1);
  ASSERT_EQ(run("axis Horizontal 0.3\n"), 0) << out.str();
  EXPECT_FLOAT_EQ(engine.system<Input>().axis("Horizontal"), -1);
}

TEST_F(InputVerbsTest, MalformedArgumentsStopTheScenarioBeforeItRuns) {
  const char* cases[] = {
      "axis Vertical fast\n", "axis Vertical 1.5\n", "axis Vertical\n", "key Q\n", "key\n",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    // Cleared for each text so that a note left by an earlier round cannot hide behind this one.
    probe->seen.clear();
    // A valid "frames 1" comes first, so an empty probe shows that the whole text is checked
    // before its first verb runs.
    EXPECT_EQ(run(std::string("frames 1\n") + text), 2);
    EXPECT_TRUE(probe->seen.empty());  // nothing ran
  }
}

}  // namespace
}  // namespace engine
