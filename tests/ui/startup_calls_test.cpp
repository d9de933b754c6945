// Calls bound to run once at start-up.

#include "platform/engine/startup_calls.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"

namespace {

// Wires four start-up calls, two good and two bad, then steps the engine and compares what the
// target component heard and what was logged. The calls run in list order in the first step after
// runScene, and a bad one does not stop those after it.
class StartupProbe : public engine::Component {
 public:
  std::vector<std::string> heard;
  void Go() { heard.push_back("Go"); }
  void Say(std::string w) { heard.push_back(w); }
};
RC_REGISTER_COMPONENT(StartupProbe, [](auto& k) {
  k.operation("Go", &StartupProbe::Go);
  k.operation("Say", &StartupProbe::Say);
});

TEST(StartupCallsTest, EachCallRunsOnceAtStartUpAndABadOneIsAnErrorLine) {
  engine::Engine engine;
  // Attached before the scene runs, so it catches both error lines.
  engine::LogCapture log(engine.log());
  auto scene = std::make_unique<engine::Scene>("Start");
  engine::GameObject& o = scene->createObject({.name = "Level"});
  auto& probe = o.addComponent<StartupProbe>();
  auto& calls = o.addComponent<engine::StartupCalls>();
  // An unknown operation and a missing target fail with different messages. The last entry passes
  // its text to Say as the argument.
  calls.calls = {{&probe, "Go", std::nullopt},
                 {&probe, "Missing", std::nullopt},
                 {nullptr, "Go", std::nullopt},
                 {&probe, "Say", "twice?"}};
  engine.runScene(std::move(scene));
  EXPECT_TRUE(probe.heard.empty());  // not at creation: at the start-up step
  engine.step(1.0 / 60);
  engine.step(1.0 / 60);
  o.setActive(false);
  o.setActive(true);  // start-up happens once in a component's life
  engine.step(1.0 / 60);
  EXPECT_EQ(probe.heard, (std::vector<std::string>{"Go", "twice?"}));
  EXPECT_EQ(log.errors(),
            (std::vector<std::string>{"StartupProbe on /Level has no operation \"Missing\"",
                                      "call of \"Go\": no target is wired"}));
}

}  // namespace
