// The scenario verbs that press buttons and read texts, on a tiny scene built in code.

#include <gtest/gtest.h>

#include <sstream>

#include "platform/core/registry.h"
#include "platform/engine/engine.h"
#include "platform/frontend/headless/scenario.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace {

using engine::Button;
using engine::Call;
using engine::GameObject;

// Runs small scenario scripts through a Runner against a scene whose buttons call a counting
// component, then checks the returned code, the printed message and the counts. The fixture builds
// a new engine and scene for each test, so the counts start at zero. Scripts run within one test
// share that engine and its counter, so presses add up from one run to the next, while the output
// is emptied before each run.
class UiVerbCounter : public engine::Component {
 public:
  int32_t opens = 0;
  int32_t closes = 0;
  void Open() { ++opens; }
  void Close() { ++closes; }
};
RC_REGISTER_COMPONENT(UiVerbCounter, [](auto& k) {
  k.field("opens", &UiVerbCounter::opens);
  k.field("closes", &UiVerbCounter::closes);
  k.operation("Open", &UiVerbCounter::Open);
  k.operation("Close", &UiVerbCounter::Close);
});

// /Counter; /Canvas with buttons OpenA (Open), OpenB (Open, not interactable), CloseA and
// CloseB (both Close), Locked (Open, on an inactive panel), and the text /Canvas/Label.
class PressVerbsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto scene = std::make_unique<engine::Scene>("Ui");
    counter = &scene->createObject({.name = "Counter"}).addComponent<UiVerbCounter>();
    GameObject& canvas = scene->createObject({.name = "Canvas"});
    auto button = [&](GameObject& parent, const char* name, const char* op) -> Button& {
      Button& b = parent.addChild({.name = name}).addComponent<Button>();
      // Takes the value of counter at this moment, so the counter component has to be created
      // before the first button.
      b.onClick = {Call{counter, op, std::nullopt}};
      return b;
    };
    button(canvas, "OpenA", "Open");
    button(canvas, "OpenB", "Open").interactable = false;
    button(canvas, "CloseA", "Close");
    button(canvas, "CloseB", "Close");
    GameObject& panel = canvas.addChild({.name = "Panel", .active = false});
    button(panel, "Locked", "Open");
    canvas.addChild({.name = "Label"}).addComponent<engine::Text>().text = "4:05";
    // The engine takes over the scene here, and counter keeps pointing at the component inside it.
    engine.runScene(std::move(scene));
  }

  int run(const std::string& text) {
    // Without this, a message left by an earlier script could satisfy a later search.
    out.str("");
    engine::scenario::Runner runner(engine, out, 1.0 / 60);
    return runner.runText(text, "ui.scenario");
  }

  engine::Engine engine;
  std::ostringstream out;
  UiVerbCounter* counter = nullptr;
};

TEST_F(PressVerbsTest, PressByOperationTakesTheOnePressableButton) {
  // Three buttons call Open, but OpenB is not interactable and Locked is on an inactive panel,
  // which leaves OpenA as the single match.
  EXPECT_EQ(run("press Open\npress Open\n"), 0) << out.str();
  EXPECT_EQ(counter->opens, 2);
}

TEST_F(PressVerbsTest, PressByOperationFailsOnNoneOrSeveral) {
  EXPECT_EQ(run("press Close\n"), 1);
  EXPECT_NE(out.str().find("found several: /Canvas/CloseA, /Canvas/CloseB"), std::string::npos)
      << out.str();
  EXPECT_EQ(run("press Jump\n"), 1);
  EXPECT_NE(out.str().find("button that calls Jump, found none"), std::string::npos) << out.str();
  // An ambiguous press must press neither candidate, rather than the first one.
  EXPECT_EQ(counter->closes, 0);
}

TEST_F(PressVerbsTest, PressByPathPressesThatButtonOrSaysWhyNot) {
  // A full path settles what the operation name could not, since Close alone matches two buttons.
  EXPECT_EQ(run("press /Canvas/CloseB\n"), 0) << out.str();
  EXPECT_EQ(counter->closes, 1);
  const std::pair<const char*, const char*> failures[] = {
      {"press /Canvas/OpenB\n", "found it not interactable"},
      {"press /Canvas/Panel/Locked\n", "found it on an inactive object"},
      {"press /Canvas/Label\n", "found an object without one"},
      {"press /Canvas/Nothing\n", "found no such object"},
  };
  for (const auto& [command, message] : failures) {
    SCOPED_TRACE(command);
    EXPECT_EQ(run(command), 1);
    EXPECT_NE(out.str().find(message), std::string::npos) << out.str();
  }
  EXPECT_EQ(counter->opens, 0);
}

TEST_F(PressVerbsTest, ExpectTextComparesTheWholeText) {
  EXPECT_EQ(run("expect text /Canvas/Label \"4:05\"\n"), 0) << out.str();
  EXPECT_EQ(run("expect text /Canvas/Label#Text \"4:05\"\n"), 0) << out.str();
  // "4:0" is the beginning of "4:05", so a prefix or substring comparison would wrongly pass.
  EXPECT_EQ(run("expect text /Canvas/Label \"4:0\"\n"), 1);
  EXPECT_NE(out.str().find("found \"4:05\""), std::string::npos) << out.str();
  EXPECT_EQ(run("expect text /Counter \"x\"\n"), 1);
  // A line that can't be understood returns 2, while a check that ran and failed returns 1.
  EXPECT_EQ(run("expect text Canvas/Label \"4:05\"\n"), 2);  // not a path
}

}  // namespace
