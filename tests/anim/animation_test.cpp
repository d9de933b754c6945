// Clip cross-fades and the boolean state machine.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/anim/animation.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/engine/engine.h"

namespace {

using engine::Animation;
using engine::Animator;

// Drives one animated object by hand-stepped frames, so that each blend weight can be worked out
// from the time passed.
class AnimationTest : public ::testing::Test {
 protected:
  Animation& makeHorse(std::vector<std::string> clips, std::string startClip = "") {
    auto scene = std::make_unique<engine::Scene>("Anim");
    engine::GameObject& horse = scene->createObject({.name = "Horse"});
    Animation& a = horse.addComponent<Animation>();
    // Clips and start clip are filled in before the scene runs, because the start clip is looked
    // up at creation. The returned reference stays good only while the engine keeps this scene.
    a.clips = std::move(clips);
    a.clip = std::move(startClip);
    engine.runScene(std::move(scene));
    return a;
  }
  void frames(int n, double seconds = 0.05) {
    for (int i = 0; i < n; ++i)
      engine.step(seconds);
  }

  engine::Engine engine;
  engine::LogCapture log{engine.log()};
};

// While a fade runs both clips play and their weights add up to 1; when it ends, the old clip is
// stopped and not merely silent.
TEST_F(AnimationTest, CrossFadeBlendsOverItsTimeThenStopsTheOtherClips) {
  Animation& a = makeHorse({"Walk", "Idle", "Up", "Kick"}, "Idle");
  ASSERT_EQ(a.currentClip(), "Idle");
  a.crossFade("Walk");
  EXPECT_EQ(a.currentClip(), "Walk");
  EXPECT_FLOAT_EQ(a.blendProgress(), 0);
  EXPECT_FLOAT_EQ(a.weight("Idle"), 1);

  frames(3);  // 0.15 s of the 0.3 s fade
  EXPECT_NEAR(a.blendProgress(), 0.5f, 1e-5f);
  EXPECT_NEAR(a.weight("Walk"), 0.5f, 1e-5f);
  EXPECT_NEAR(a.weight("Idle"), 0.5f, 1e-5f);
  EXPECT_TRUE(a.isPlaying("Idle"));

  frames(3);
  EXPECT_FLOAT_EQ(a.blendProgress(), 1);
  EXPECT_FLOAT_EQ(a.weight("Walk"), 1);
  EXPECT_FALSE(a.isPlaying("Idle"));
  // The new clip's own time runs from the start of the fade: six frames of 0.05 s.
  EXPECT_NEAR(a.clipTime("Walk"), 0.3f, 1e-5f);
}

TEST_F(AnimationTest, AskingForTheCurrentClipAgainNeitherRestartsItNorItsFade) {
  Animation& a = makeHorse({"Walk", "Idle"}, "Idle");
  a.crossFade("Walk");
  frames(2);
  float progress = a.blendProgress();
  // At this point 0.1 s of 0.3 s has passed, a progress of one third, which the repeated call must
  // leave alone.
  a.crossFade("Walk");  // what a walker does every physics step
  EXPECT_FLOAT_EQ(a.blendProgress(), progress);
  frames(4);
  a.crossFade("Walk");
  EXPECT_FLOAT_EQ(a.blendProgress(), 1);
  // Six frames in all give 0.3 s; a restart at the second call would have left only 0.2 s.
  EXPECT_NEAR(a.clipTime("Walk"), 0.3f, 1e-5f);
}

// The way back is a full new 0.3 s fade, but from the weight reached: Idle goes from 0.5 to 1, so
// it stands at 0.75 after three frames and at 1 after six.
TEST_F(AnimationTest, TurningBackMidFadeStartsFromTheWeightsReached) {
  Animation& a = makeHorse({"Walk", "Idle"}, "Idle");
  a.crossFade("Walk");
  frames(3);
  a.crossFade("Idle");
  EXPECT_NEAR(a.weight("Idle"), 0.5f, 1e-5f);  // no jump back to 0
  frames(3);
  EXPECT_NEAR(a.weight("Idle"), 0.75f, 1e-5f);
  frames(3);
  EXPECT_FLOAT_EQ(a.weight("Idle"), 1);
  EXPECT_FALSE(a.isPlaying("Walk"));
}

TEST_F(AnimationTest, FadeStandsStillWhileTheGameIsPaused) {
  Animation& a = makeHorse({"Walk", "Idle"}, "Idle");
  a.crossFade("Walk");
  // With a time scale of 0 the ten steps add no game time, so the fade later still needs its full
  // six frames.
  engine.time().setTimeScale(0);
  frames(10);
  EXPECT_FLOAT_EQ(a.blendProgress(), 0);
  engine.time().setTimeScale(1);
  frames(6);
  EXPECT_FLOAT_EQ(a.blendProgress(), 1);
}

// A missing clip is reported once however often it is asked for, whether by crossFade or play, and
// the running clip keeps its full weight.
TEST_F(AnimationTest, UnknownClipIsOneErrorLineAndChangesNothing) {
  Animation& a = makeHorse({"Walk", "Idle"}, "Idle");
  a.crossFade("Run");
  a.crossFade("Run");
  a.play("Run");
  EXPECT_EQ(a.currentClip(), "Idle");
  EXPECT_FLOAT_EQ(a.weight("Idle"), 1);
  EXPECT_EQ(
      log.errors(),
      (std::vector<std::string>{"Animation on /Horse has no clip \"Run\" (clips: Walk, Idle)"}));
}

// With no clips the list in the message reads "none", and no clip becomes current.
TEST_F(AnimationTest, StartClipNotAmongTheClipsIsReportedAtCreation) {
  Animation& a = makeHorse({}, "Idle");
  EXPECT_EQ(a.currentClip(), "");
  EXPECT_EQ(log.errors(),
            (std::vector<std::string>{"Animation on /Horse has no clip \"Idle\" (clips: none)"}));
}

class AnimatorTest : public ::testing::Test {
 protected:
  // The first state listed is the one the machine starts in. The transitions are passed as text,
  // where "!" before a parameter asks for false and "Any" stands for whatever state is current.
  Animator& makeWalker(std::vector<std::string> transitions) {
    auto scene = std::make_unique<engine::Scene>("Anim");
    engine::GameObject& o = scene->createObject({.name = "Walker"});
    Animator& a = o.addComponent<Animator>();
    a.parameters = {"walk", "back"};
    a.states = {"Idle", "Walk", "Back"};
    a.transitions = std::move(transitions);
    engine.runScene(std::move(scene));
    return a;
  }

  engine::Engine engine;
  engine::LogCapture log{engine.log()};
};

TEST_F(AnimatorTest, TransitionsFollowTheParametersFrameByFrame) {
  Animator& a = makeWalker({"Idle -> Walk when walk", "Walk -> Idle when !walk",
                            "Any -> Back when back", "Back -> Idle when !back"});
  EXPECT_EQ(a.currentState(), "Idle");
  a.setBool("walk", true);
  EXPECT_TRUE(a.getBool("walk"));
  EXPECT_EQ(a.currentState(), "Idle");  // states change in the frame step
  engine.step(0.01);
  EXPECT_EQ(a.currentState(), "Walk");
  // Nothing leads from Walk to Back by name, so only the "Any" transition can fire here; walk is
  // still true.
  a.setBool("back", true);
  engine.step(0.01);
  EXPECT_EQ(a.currentState(), "Back");
  a.setBool("back", false);
  // Both parameters are cleared before the step, so once back in Idle the machine has no reason to
  // move on to Walk.
  a.setBool("walk", false);
  engine.step(0.01);
  EXPECT_EQ(a.currentState(), "Idle");
  EXPECT_TRUE(log.errors().empty());
}

// Values set while the machine is disabled are kept, so the pending transition fires in the first
// step after enabling.
TEST_F(AnimatorTest, DisabledMachineHoldsItsStateButKeepsItsParameters) {
  Animator& a = makeWalker({"Idle -> Walk when walk"});
  a.setEnabled(false);
  a.setBool("walk", true);
  engine.step(0.01);
  EXPECT_EQ(a.currentState(), "Idle");
  EXPECT_TRUE(a.getBool("walk"));
  a.setEnabled(true);
  engine.step(0.01);
  EXPECT_EQ(a.currentState(), "Walk");
}

// The write is dropped and the later read gives false; together they leave a single error line.
TEST_F(AnimatorTest, UndeclaredParameterIsOneErrorLine) {
  Animator& a = makeWalker({});
  a.setBool("doorOpen", true);
  EXPECT_FALSE(a.getBool("doorOpen"));
  EXPECT_EQ(log.errors(), (std::vector<std::string>{
                              "Animator on /Walker has no parameter \"doorOpen\" (parameters: "
                              "walk, back)"}));
}

TEST_F(AnimatorTest, MalformedTransitionsAreReportedAndLeftOut) {
  struct Case {
    std::string text;
    std::string why;
  };
  // One case each for the form of the text, the target state, the source state and the parameter,
  // whose "!" is left out of the message.
  const std::vector<Case> cases = {
      {"Idle to Walk", "expected \"From -> To when param\""},
      {"Idle -> Run when walk", "unknown state \"Run\""},
      {"Sleep -> Walk when walk", "unknown state \"Sleep\""},
      {"Idle -> Walk when !run", "unknown parameter \"run\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    log.clear();
    // Each call runs a new scene with a new walker, so its transition is number 0 in every
    // message.
    Animator& a = makeWalker({c.text});
    EXPECT_EQ(log.errors(),
              (std::vector<std::string>{"Animator on /Walker: transitions[0] \"" + c.text +
                                        "\": " + c.why + "; the transition is left out"}));
    // Setting walk would fire any usable transition from Idle to Walk, so staying in Idle shows
    // that the malformed one was dropped entirely.
    a.setBool("walk", true);
    engine.step(0.01);
    EXPECT_EQ(a.currentState(), "Idle");
  }
}

}  // namespace
