// Engine systems created while the engine steps its systems: a system that a step asks for the
// first time (a trigger reaching for the audio, say) joins the steps that follow, and the step
// that made it goes on over the systems it started with.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/core/scene.h"
#include "platform/engine/engine.h"

namespace {

std::vector<const char*> stepped;

struct Late : engine::EngineSystem {
  explicit Late(engine::Engine&) {}
  int order() const override { return -5; }  // before the one that makes it
  void fixedStep(float) override { stepped.push_back("late"); }
};

// Each made in its own fixed step, so that the list grows (and moves) under the loop.
struct Maker : engine::EngineSystem {
  explicit Maker(engine::Engine& e) : engine(e) {}
  void fixedStep(float) override {
    stepped.push_back("maker");
    engine.system<Late>();
  }
  engine::Engine& engine;
};

struct Other : engine::EngineSystem {
  explicit Other(engine::Engine&) {}
  int order() const override { return 5; }
  void fixedStep(float) override { stepped.push_back("other"); }
};

TEST(EngineSystems, OneMadeDuringAStepJoinsTheNextStepAndTheStepGoesOn) {
  stepped.clear();
  engine::Engine engine;
  engine.runScene(std::make_unique<engine::Scene>("Empty"));
  engine.system<Maker>();
  engine.system<Other>();
  engine.step(engine::Time::kFixedStep);
  engine.step(engine::Time::kFixedStep);
  const std::vector<const char*> expected = {"maker", "other", "late", "maker", "other"};
  ASSERT_EQ(stepped.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_STREQ(stepped[i], expected[i]) << i;
}

}  // namespace
