// The clock: fixed steps of scaled time, and the time scale.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/core/registry.h"
#include "platform/engine/engine.h"

namespace {

using engine::Engine;
using engine::Scene;

// Counts fixed steps and frames for the tests to read after stepping the engine. It can also
// freeze time from inside a fixed step, to test a scale change in the middle of a frame.
class CoreFixedCounter : public engine::Component {
 public:
  int steps = 0;
  int frames = 0;
  // Stays true after a single mismatch, so one check at the end covers every step.
  bool wrongDelta = false;
  int freezeOnStep = 0;  // sets the time scale to 0 in this fixed step (1-based); 0: never

  void onFixedStep() override {
    ++steps;
    if (engine().time().deltaTime() != engine::Time::kFixedStep) wrongDelta = true;
    // `steps` has already been increased, so the first step compares as 1 and a `freezeOnStep` of
    // 0 never matches.
    if (steps == freezeOnStep) engine().time().setTimeScale(0);
  }
  void onFrame() override { ++frames; }
};
RC_REGISTER_COMPONENT(CoreFixedCounter, [](auto&) {});

struct FixedCase {
  const char* name;
  double frameSeconds;
  int frames;
  float timeScale;
  int expectedSteps;
};
void PrintTo(const FixedCase& c, std::ostream* os) {
  *os << c.name;
}

// Expected steps are the frame length times frames times scale, divided by 0.02. Half scale gives
// 1 s * 0.5 / 0.02 = 25, and ten minutes give 600 / 0.02 = 30000. Sums of 1/60 are not exact in
// binary, so a total that ends right on a step boundary must still count that step. Frame lengths
// stay under the quarter-second limit tested further down.
const FixedCase kFixedCases[] = {
    {"OneSecondAt60Fps", 1.0 / 60, 60, 1, 50},
    {"NoneAtTimeScaleZero", 1.0 / 60, 60, 0, 0},
    {"HalfTimeScale", 1.0 / 60, 60, 0.5f, 25},
    {"DoubleTimeScale", 1.0 / 60, 60, 2, 100},
    {"LongFrameCatchesUp", 0.1, 1, 1, 5},
    {"FrameShorterThanAStep", 0.019, 1, 1, 0},
    {"At30Fps", 1.0 / 30, 30, 1, 50},
    {"At144Fps", 1.0 / 144, 144, 1, 50},
    {"ZeroLengthFrames", 0, 10, 1, 0},
    {"TenMinutesWithoutDrift", 1.0 / 60, 36000, 1, 30000},
};

class FixedSteps : public ::testing::TestWithParam<FixedCase> {};

TEST_P(FixedSteps, AreTwoHundredthsOfScaledTimeEach) {
  const FixedCase& c = GetParam();
  Engine eng;
  auto scene = std::make_unique<Scene>("Test");
  auto& counter = scene->createObject().addComponent<CoreFixedCounter>();
  eng.runScene(std::move(scene));
  eng.time().setTimeScale(c.timeScale);
  for (int i = 0; i < c.frames; ++i)
    eng.step(c.frameSeconds);
  EXPECT_EQ(counter.steps, c.expectedSteps);
  EXPECT_FALSE(counter.wrongDelta) << "deltaTime inside a fixed step is the step's length";
  EXPECT_EQ(counter.frames, c.frames);
  EXPECT_NEAR(eng.time().time(), c.frameSeconds * c.frames * c.timeScale, 1e-9);
  EXPECT_NEAR(eng.time().realtime(), c.frameSeconds * c.frames, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Cases, FixedSteps, ::testing::ValuesIn(kFixedCases),
                         [](const auto& param) { return std::string(param.param.name); });

struct LongFrameCase {
  const char* name;
  double leftover;  // a first frame that leaves part of a step behind
  double frameSeconds;
  float timeScale;
};
void PrintTo(const LongFrameCase& c, std::ostream* os) {
  *os << c.name;
}

// A window drag or a debugger stop must not run seconds of physics in one frame.
const LongFrameCase kLongFrameCases[] = {
    {"JustOverTheLimit", 0, 0.3, 1},
    {"DebuggerStop", 0, 30, 1},
    {"AfterALeftoverPartOfAStep", 0.019, 10, 1},
    {"AtDoubleTimeScale", 0, 0.25, 2},
};

class LongFrames : public ::testing::TestWithParam<LongFrameCase> {};

TEST_P(LongFrames, CountAQuarterSecondAndRunAtMostADozenFixedSteps) {
  const LongFrameCase& c = GetParam();
  Engine eng;
  auto scene = std::make_unique<Scene>("Test");
  auto& counter = scene->createObject().addComponent<CoreFixedCounter>();
  eng.runScene(std::move(scene));
  eng.time().setTimeScale(c.timeScale);
  // Must not run a fixed step itself, so that all steps counted below belong to the long frame.
  // With a leftover of 0 this is a frame of zero length.
  eng.step(c.leftover);
  ASSERT_EQ(counter.steps, 0);
  // Both clocks are compared as differences, because the leftover frame has already moved them.
  double realBefore = eng.time().realtime();
  double scaledBefore = eng.time().time();

  eng.step(c.frameSeconds);
  // The quarter second alone does not keep to this limit. With 0.019 s left over, 0.269 / 0.02
  // would give 13 steps, and double scale would give 0.5 / 0.02 = 25.
  EXPECT_EQ(counter.steps, engine::Time::kMaxFixedStepsPerFrame);
  EXPECT_FLOAT_EQ(eng.time().unscaledDeltaTime(), 0.25f);
  EXPECT_NEAR(eng.time().realtime() - realBefore, 0.25, 1e-9);
  EXPECT_NEAR(eng.time().time() - scaledBefore, 0.25 * c.timeScale, 1e-9);

  // The dropped backlog is not made up: the next ordinary frame runs as usual.
  eng.step(engine::Time::kFixedStep / c.timeScale);
  // The frame above is worth exactly one step of scaled time. A kept backlog would have run more
  // than one here.
  EXPECT_EQ(counter.steps, engine::Time::kMaxFixedStepsPerFrame + 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, LongFrames, ::testing::ValuesIn(kLongFrameCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(FixedStepsFreeze, TimeScaleZeroSetInAFixedStepStopsTheRestOfTheFrame) {
  Engine eng;
  auto scene = std::make_unique<Scene>("Test");
  auto& counter = scene->createObject().addComponent<CoreFixedCounter>();
  // Set before the first frame, since the component reads it during the steps.
  counter.freezeOnStep = 1;
  eng.runScene(std::move(scene));
  eng.step(0.1);  // five steps are due; the first one freezes the game
  EXPECT_EQ(counter.steps, 1);
  eng.step(0.1);
  EXPECT_EQ(counter.steps, 1);

  // The frozen frames are not made up for once time runs again.
  eng.time().setTimeScale(1);
  // Exactly one step's worth of time. Were the four steps cut off by the freeze still due, the
  // count would be 6 and not 2.
  eng.step(0.02);
  EXPECT_EQ(counter.steps, 2);
}

TEST(TimeScale, NegativeScaleIsZeroAndDeltaTimeFollowsTheScale) {
  Engine eng;
  // A negative scale is clamped to 0; it is not ignored, which would leave the earlier scale in
  // place.
  eng.time().setTimeScale(-1);
  EXPECT_EQ(eng.time().timeScale(), 0);
  eng.time().setTimeScale(0.5f);
  eng.step(0.1);
  EXPECT_FLOAT_EQ(eng.time().deltaTime(), 0.05f);
  EXPECT_FLOAT_EQ(eng.time().unscaledDeltaTime(), 0.1f);
  EXPECT_EQ(eng.time().frameCount(), 1u);
}

}  // namespace
