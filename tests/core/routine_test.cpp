// Routines and delayed calls: when waits end, what ends a routine, calls by operation name.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/registry.h"
#include "platform/engine/engine.h"

namespace {

using engine::Engine;
using engine::GameObject;
using engine::Routine;
using engine::Scene;
using engine::WaitAwaiter;

// Slightly shorter than the 0.02 s fixed step. The frame counts expected below are worked out from
// it: 0.05 s is 3 frames, 0.1 s is 6 and one second is 60, so changing it means recalculating
// them.
constexpr double kFrame = 1.0 / 60;

/// Frames in which a routine passed its marks: [started, after first wait, ...].
using Marks = std::vector<uint64_t>;

// The body runs at once up to its wait, so `marks` has one entry while waiting and two after the
// wait has ended. The routine keeps bare pointers: the clock and `marks` must outlive its last
// resumption.
Routine markAround(WaitAwaiter wait, const engine::Time* time, Marks* marks) {
  marks->push_back(time->frameCount());
  co_await wait;
  marks->push_back(time->frameCount());
}

// Leaves no mark at the start and never finishes on its own. With `nextFrame()` it adds one mark
// per frame, so the size of `marks` is the number of frames the routine lived through.
Routine markForever(WaitAwaiter wait, const engine::Time* time, Marks* marks) {
  for (;;) {
    co_await wait;
    marks->push_back(time->frameCount());
  }
}

// Starts `markAround(wait)` from one step of the frame.
enum class Phase { Start, FixedStep, Frame, Routine, LateFrame };

// Starts the wait under test exactly once, from the callback that `phase` selects. Set `phase` and
// `wait` before the first step, because the callbacks read them as they run. `marks` then gets the
// frame the wait began in and the frame it ended in.
class CoreWaitStarter : public engine::Component {
 public:
  Phase phase = Phase::Frame;
  WaitAwaiter wait = engine::nextFrame();
  Marks marks;
  bool done = false;

  void onStart() override { maybe(Phase::Start); }
  void onFixedStep() override { maybe(Phase::FixedStep); }
  void onFrame() override {
    maybe(Phase::Frame);
    // Starting `chained()` from here only sets up the case. Its own first wait ends a frame later,
    // among the resumed routines, and there the wait under test begins.
    if (phase == Phase::Routine && !done) {
      done = true;
      startRoutine(chained());
    }
  }
  void onLateFrame() override { maybe(Phase::LateFrame); }

 private:
  // The callbacks may call this again and again. `done` lets only the first call from the chosen
  // phase through, so `marks` cannot get entries from a second routine.
  void maybe(Phase p) {
    if (p != phase || done) return;
    done = true;
    startRoutine(markAround(wait, &engine().time(), &marks));
  }
  // The wait under test begins while routines are being resumed.
  Routine chained() {
    // Nothing is marked before this wait. The first mark is therefore the frame in which `wait`
    // begins, not the frame in which `chained()` was started.
    co_await engine::nextFrame();
    marks.push_back(engine().time().frameCount());
    co_await wait;
    marks.push_back(engine().time().frameCount());
  }
};
RC_REGISTER_COMPONENT(CoreWaitStarter, [](auto&) {});

struct WaitCase {
  const char* name;
  WaitAwaiter wait;
  Phase phase;
  uint64_t framesWaited;  // frames from the one the wait began in to the one it ends in
};
void PrintTo(const WaitCase& c, std::ostream* os) {
  *os << c.name;
}

// The frame count is the wait divided by 1/60 s, and at least 1: a zero wait still ends in the
// next frame, whichever phase began it. As a float, 0.1f lies slightly above 0.1, so an exact
// comparison with six summed frames could end a frame late; the "Tenth" rows require six.
const WaitCase kWaitCases[] = {
    {"ZeroScaledFromStart", engine::waitSeconds(0), Phase::Start, 1},
    {"ZeroScaledFromFixedStep", engine::waitSeconds(0), Phase::FixedStep, 1},
    {"ZeroScaledFromFrame", engine::waitSeconds(0), Phase::Frame, 1},
    {"ZeroScaledFromRoutine", engine::waitSeconds(0), Phase::Routine, 1},
    {"ZeroScaledFromLateFrame", engine::waitSeconds(0), Phase::LateFrame, 1},
    {"ZeroRealFromFrame", engine::waitRealSeconds(0), Phase::Frame, 1},
    {"ZeroRealFromRoutine", engine::waitRealSeconds(0), Phase::Routine, 1},
    {"NextFrameFromStart", engine::nextFrame(), Phase::Start, 1},
    {"NextFrameFromFrame", engine::nextFrame(), Phase::Frame, 1},
    {"NextFrameFromRoutine", engine::nextFrame(), Phase::Routine, 1},
    {"ShorterThanAFrameFromRoutine", engine::waitSeconds(0.001f), Phase::Routine, 1},
    {"ScaledThreeFrames", engine::waitSeconds(0.05f), Phase::Frame, 3},
    {"ScaledThreeFramesFromRoutine", engine::waitSeconds(0.05f), Phase::Routine, 3},
    {"RealThreeFrames", engine::waitRealSeconds(0.05f), Phase::Frame, 3},
    {"ScaledTenthIsSixFrames", engine::waitSeconds(0.1f), Phase::Frame, 6},
    {"RealTenthIsSixFrames", engine::waitRealSeconds(0.1f), Phase::Frame, 6},
    {"ScaledSevenTenthsIsFortyTwoFrames", engine::waitSeconds(0.7f), Phase::Frame, 42},
    {"ScaledOneSecond", engine::waitSeconds(1), Phase::FixedStep, 60},
};

class WaitEnds : public ::testing::TestWithParam<WaitCase> {};

TEST_P(WaitEnds, NeverInTheFrameItBeganAndOnTimeAfter) {
  const WaitCase& c = GetParam();
  Engine eng;
  auto scene = std::make_unique<Scene>("Test");
  // The reference stays usable after `std::move(scene)` below, since that hands over the pointer
  // and leaves the scene and its objects where they are.
  auto& starter = scene->createObject().addComponent<CoreWaitStarter>();
  starter.phase = c.phase;
  starter.wait = c.wait;
  eng.runScene(std::move(scene));
  eng.step(kFrame);  // frame 1: one fixed step is due (1/60 < 0.02 only from frame 2 on)
  eng.step(kFrame);
  // Stops once the second mark is there. The cap leaves room for the longest case, 60 frames, and
  // turns a wait that never ends into a failure instead of a hang. Extra steps would not alter the
  // result, because the marks are frame numbers.
  for (int i = 0; i < 100 && starter.marks.size() < 2; ++i)
    eng.step(kFrame);
  ASSERT_EQ(starter.marks.size(), 2u) << "the wait never ended";
  EXPECT_EQ(starter.marks[1] - starter.marks[0], c.framesWaited);
}

// The case name becomes part of the test name, so it must be unique in the table and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, WaitEnds, ::testing::ValuesIn(kWaitCases),
                         [](const auto& param) { return std::string(param.param.name); });

// ---- time scale 0 ---------------------------------------------------------------------------

class CoreHost : public engine::Component {
 public:
  int32_t calls = 0;
  void Ping() { ++calls; }
};
// `invoke("Ping", ...)` finds the method by this registered text, so the two spellings must agree.
RC_REGISTER_COMPONENT(CoreHost, [](auto& k) { k.operation("Ping", &CoreHost::Ping); });

// Builds object A with a child, a `CoreHost` on each, and runs one frame before the test body.
// Tests thus begin with a running scene, and `frames(n)` counts from there. The host pointers do
// not own anything; the scene does.
class RoutineTest : public ::testing::Test {
 protected:
  RoutineTest() {
    auto scene = std::make_unique<Scene>("Test");
    GameObject& a = scene->createObject({.name = "A"});
    host = &a.addComponent<CoreHost>();
    GameObject& child = a.addChild({.name = "Child"});
    childHost = &child.addComponent<CoreHost>();
    eng.runScene(std::move(scene));
    eng.step(kFrame);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i)
      eng.step(kFrame);
  }
  const engine::Time* time() const { return &eng.time(); }

  Engine eng;
  CoreHost* host = nullptr;
  CoreHost* childHost = nullptr;
};

TEST_F(RoutineTest, ScaledWaitsStandStillAtTimeScaleZeroWhileRealTimeWaitsGoOn) {
  Marks scaled, real, frame;
  host->startRoutine(markAround(engine::waitSeconds(0.1f), time(), &scaled));
  host->startRoutine(markAround(engine::waitRealSeconds(0.1f), time(), &real));
  host->startRoutine(markForever(engine::nextFrame(), time(), &frame));
  host->invoke("Ping", 0.1f);
  // All four waits are already under way when time freezes, so this covers pending waits and not
  // just ones begun at scale 0.
  eng.time().setTimeScale(0);
  frames(120);  // two seconds of real time
  EXPECT_EQ(scaled.size(), 1u);
  EXPECT_EQ(host->calls, 0);
  EXPECT_EQ(real.size(), 2u);
  EXPECT_EQ(frame.size(), 120u);  // frame waits go on as well

  eng.time().setTimeScale(1);
  // Five frames give 0.083 s of scaled time, less than the 0.1 s asked for; the sixth completes
  // it. Had the two frozen seconds counted, both the routine and the call would have ended in the
  // first of these frames.
  frames(5);
  EXPECT_EQ(scaled.size(), 1u) << "frozen time must not count afterwards";
  EXPECT_EQ(host->calls, 0);
  frames(1);  // 0.1 s of scaled time after the thaw
  EXPECT_EQ(scaled.size(), 2u);
  EXPECT_EQ(host->calls, 1);
}

TEST_F(RoutineTest, HalfTimeScaleDoublesTheFramesOfAScaledWait) {
  Marks scaled;
  eng.time().setTimeScale(0.5f);
  host->startRoutine(markAround(engine::waitSeconds(0.1f), time(), &scaled));
  // At half scale a frame adds 1/120 s. Eleven frames make 0.092 s and the twelfth reaches 0.1 s.
  frames(11);
  EXPECT_EQ(scaled.size(), 1u);
  frames(1);
  EXPECT_EQ(scaled.size(), 2u);
}

// ---- what ends a routine --------------------------------------------------------------------

TEST_F(RoutineTest, DeactivationEndsRoutinesDisablingDoesNot) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything and get both
    // components as arguments.
    void (*act)(CoreHost& host, CoreHost& child);
    bool hostGoesOn;
    bool childGoesOn;
  };
  const Case cases[] = {
      {"disable the component", [](CoreHost& h, CoreHost&) { h.setEnabled(false); }, true, true},
      {"deactivate its object", [](CoreHost& h, CoreHost&) { h.gameObject().setActive(false); },
       false, false},
      {"deactivate only the child", [](CoreHost&, CoreHost& c) { c.gameObject().setActive(false); },
       true, false},
      {"deactivate and activate again",
       [](CoreHost& h, CoreHost&) {
         // Deactivation ends the routines for good, the child's included; activating again does
         // not bring them back.
         h.gameObject().setActive(false);
         h.gameObject().setActive(true);
       },
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows share one scene, so what the previous row switched off is switched on again. A
    // routine started on an inactive object would not run at all.
    host->setEnabled(true);
    host->gameObject().setActive(true);
    childHost->gameObject().setActive(true);
    Marks hostMarks, childMarks;
    host->startRoutine(markForever(engine::nextFrame(), time(), &hostMarks));
    childHost->startRoutine(markForever(engine::nextFrame(), time(), &childMarks));
    frames(1);
    ASSERT_EQ(hostMarks.size(), 1u);
    c.act(*host, *childHost);
    frames(3);
    // One mark from the frame before `act` plus three from the frames after it make 4; a routine
    // that was ended stays at 1.
    EXPECT_EQ(hostMarks.size(), c.hostGoesOn ? 4u : 1u);
    EXPECT_EQ(childMarks.size(), c.childGoesOn ? 4u : 1u);
    // The routines that go on hold pointers to this iteration's `hostMarks` and `childMarks`. They
    // must end before those vectors go out of scope, or the next row's frames would write through
    // dangling pointers.
    host->stopAllRoutines();
    childHost->stopAllRoutines();
  }
  EXPECT_EQ(eng.scheduler().routineCount(), 0u);
}

// The marks here are step numbers, not frames. Deactivation arrives while the body is running, so
// the routine can only end once it gives up control at the next `co_await`.
Routine deactivateOwnObject(CoreHost* host, Marks* marks) {
  marks->push_back(1);
  co_await engine::nextFrame();
  host->gameObject().setActive(false);
  marks->push_back(2);  // the routine runs on to its next wait...
  co_await engine::nextFrame();
  marks->push_back(3);  // ...and never past it
}

TEST_F(RoutineTest, RoutineThatDeactivatesItsOwnObjectEndsAtItsNextWait) {
  Marks marks;
  host->startRoutine(deactivateOwnObject(host, &marks));
  frames(1);
  // Activated again before the next frame, so a missing third mark shows that the routine was
  // ended and not merely paused while its object was inactive.
  host->gameObject().setActive(true);
  frames(3);
  EXPECT_EQ(marks, (Marks{1, 2}));
  EXPECT_EQ(eng.scheduler().routineCount(), 0u);
}

TEST_F(RoutineTest, DestroyingTheOwnerEndsItsRoutinesAndDelayedCalls) {
  Marks marks;
  childHost->startRoutine(markForever(engine::nextFrame(), time(), &marks));
  childHost->invoke("Ping", 0.05f);
  // `childHost` dangles once the object is gone. The `Ref` can still be asked, and tests false by
  // then.
  engine::Ref<CoreHost> child(childHost);
  childHost->gameObject().destroy();
  // The delayed call would have been due in the third frame, so ten frames leave it ample time to
  // run if it had survived.
  frames(10);
  EXPECT_FALSE(child);
  EXPECT_EQ(marks.size(), 1u);  // the frame it was destroyed in still ran
  EXPECT_EQ(eng.scheduler().routineCount(), 0u);
  EXPECT_EQ(eng.scheduler().pendingInvokeCount(), 0u);
}

TEST_F(RoutineTest, RoutineOnAnInactiveObjectNeverStartsAndSaysSo) {
  engine::LogCapture log(eng.log());
  childHost->gameObject().setActive(false);
  Marks marks;
  childHost->startRoutine(markAround(engine::nextFrame(), time(), &marks));
  frames(2);
  EXPECT_TRUE(marks.empty());
  // Stops the test here if there is no line, since the next check reads element 0.
  ASSERT_EQ(log.errors().size(), 1u);
  EXPECT_NE(log.errors()[0].find("/A/Child"), std::string::npos) << log.errors()[0];
}

// ---- delayed calls --------------------------------------------------------------------------

TEST_F(RoutineTest, DelayedCallRunsTheNamedOperationOnceWhenDue) {
  // Due in the third frame (3/60 = 0.05 s), while the zero delay below is due in the first. The
  // count therefore goes 1, 1, 2 and then stays, which shows that neither call repeats.
  host->invoke("Ping", 0.05f);
  host->invoke("Ping", 0);
  EXPECT_EQ(host->calls, 0) << "never in the frame it was asked for";
  frames(1);
  EXPECT_EQ(host->calls, 1);
  frames(1);
  EXPECT_EQ(host->calls, 1);
  frames(1);
  EXPECT_EQ(host->calls, 2);
  frames(10);
  EXPECT_EQ(host->calls, 2);
}

TEST_F(RoutineTest, DelayedCallGoesOnWhileTheComponentIsDisabled) {
  host->invoke("Ping", 0.05f);
  host->setEnabled(false);
  frames(3);
  EXPECT_EQ(host->calls, 1);
}

TEST_F(RoutineTest, UnknownOperationIsAnErrorLineNamingItAndNothingElseBreaks) {
  engine::LogCapture log(eng.log());
  host->invoke("NoSuchThing", 0);
  // Due in the same frame as the unknown name and asked for after it, so its run shows that the
  // failed lookup does not hold up other calls.
  host->invoke("Ping", 0);
  frames(1);
  EXPECT_EQ(host->calls, 1);
  ASSERT_EQ(log.errors().size(), 1u);
  EXPECT_NE(log.errors()[0].find("\"NoSuchThing\""), std::string::npos) << log.errors()[0];
  EXPECT_NE(log.errors()[0].find("CoreHost"), std::string::npos) << log.errors()[0];
  EXPECT_NE(log.errors()[0].find("/A"), std::string::npos) << log.errors()[0];
  // A failed call is dropped, not tried again: more frames add no second line.
  frames(2);
  EXPECT_EQ(log.errors().size(), 1u);
}

}  // namespace
