// The animal walker: stick, keys, clips and sounds, and the button actions' timed returns.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "characters/Human_Controller1.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"

namespace {

using engine::AudioClip;
using engine::InputSource;
using engine::Key;

// Signed yaw in degrees, (-180, 180]: negative is a left turn.
float yawOf(const engine::GameObject& o) {
  // A left turn of 1.8 degrees reads as 358.2 here and is folded to -1.8.
  float y = o.eulerAngles().y;
  return y > 180 ? y - 360 : y;
}

// A horse at the origin facing +Z: clips, a body, a footstep source that starts disabled and
// plays when enabled, and a walker at 5 units/s and 90 degrees/s. Frames of 0.02 s, so each
// frame has exactly one physics step of 0.02 s.
class WalkerTest : public ::testing::Test {
 protected:
  WalkerTest() {
    auto scene = std::make_unique<engine::Scene>("Walk");
    horse = &scene->createObject({.name = "Horse"});
    anim = &horse->addComponent<engine::Animation>();
    anim->clips = {"Walk", "Idle", "Up", "Kick"};
    anim->clip = "Idle";
    horse->addComponent<engine::RigidBody>();
    source = &horse->addComponent<engine::AudioSource>();
    source->setClip(walkClip);
    source->playOnEnable = true;
    // Disabled before the scene runs, so that the footstep first sounds when the walker enables
    // the source.
    source->setEnabled(false);
    walker = &horse->addComponent<Human_Controller1>();
    walker->moveSpeed = 5;
    walker->turnSpeed = 90;
    walker->walk = walkClip;
    walker->_up = upClip;
    walker->kick = kickClip;
    // The listener sits on the horse itself, at no distance from the source.
    horse->addComponent<engine::AudioListener>();
    engine.runScene(std::move(scene));
  }
  void stick(float vertical, float horizontal) {
    input().setAxis(InputSource::Script, "Vertical", vertical);
    input().setAxis(InputSource::Script, "Horizontal", horizontal);
  }
  engine::Input& input() { return engine.system<engine::Input>(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i)
      engine.step(0.02);
  }

  engine::Engine engine;
  // Built from the engine's log, so it must come after the engine in this list.
  engine::LogCapture log{engine.log()};
  engine::GameObject* horse = nullptr;
  engine::Animation* anim = nullptr;
  engine::AudioSource* source = nullptr;
  Human_Controller1* walker = nullptr;
  const AudioClip walkClip{"audio/walk.wav"};
  const AudioClip upClip{"audio/up.wav"};
  const AudioClip kickClip{"audio/kick.wav"};
};

TEST_F(WalkerTest, CentredStickDoesNothingAndReleasingLeavesTheWalkRunningInPlace) {
  frames(3);
  EXPECT_EQ(horse->position(), (engine::Vec3{0, 0, 0}));
  EXPECT_EQ(anim->currentClip(), "Idle");
  EXPECT_FALSE(source->enabled());

  stick(1, 0);
  frames(1);
  // One physics step at 5 units/s covers 5 * 0.02 = 0.1 units.
  EXPECT_NEAR(horse->position().z, 0.1f, 1e-5f);
  EXPECT_EQ(anim->currentClip(), "Walk");
  ASSERT_TRUE(source->isPlaying());
  EXPECT_EQ(source->playingClip(), walkClip);
  EXPECT_FLOAT_EQ(source->pitch, 0.5f);
  EXPECT_TRUE(source->loop);

  // Centring the stick stops the movement but neither the clip nor the looped footstep; the play
  // count of 1 shows that the sound also was not started again.
  stick(0, 0);
  frames(5);
  EXPECT_NEAR(horse->position().z, 0.1f, 1e-5f);
  EXPECT_EQ(anim->currentClip(), "Walk");
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(source->playCount(), 1);
  EXPECT_TRUE(log.errors().empty());
}

TEST_F(WalkerTest, TurnsOnlyBeyondTheThresholdWidenedToDouble) {
  struct Case {
    float horizontal;
    float yaw;  // after one physics step at 90 degrees/s
  };
  // The threshold is a double 0.8. A float 0.8f widens to about 0.800000012 and so turns, while
  // 0.79f does not. The turn is 90 * 0.02 = 1.8 degrees however far the stick goes beyond.
  const Case cases[] = {
      {-0.5f, 0},  {-0.79f, 0}, {-0.8f, -1.8f}, {-0.81f, -1.8f},
      {-1, -1.8f}, {0.5f, 0},   {0.8f, 1.8f},   {1, 1.8f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.horizontal);
    horse->setRotation({});
    // Put back to Idle for each case, so that Walk afterwards can be put down to this step's turn.
    anim->play("Idle");
    stick(0, c.horizontal);
    frames(1);
    EXPECT_NEAR(yawOf(*horse), c.yaw, 1e-3f);
    EXPECT_EQ(anim->currentClip(), c.yaw == 0 ? "Idle" : "Walk");
  }
}

TEST_F(WalkerTest, ForwardAndHardLeftMoveAndTurnInTheSameStep) {
  stick(1, -1);
  frames(1);
  // The full 0.1 lies along +Z, so the forward move used the facing from before the turn made in
  // the same step.
  EXPECT_NEAR(horse->position().z, 0.1f, 1e-5f);
  EXPECT_NEAR(yawOf(*horse), -1.8f, 1e-3f);
  stick(-1, 0);
  frames(1);
  // Back along the new facing, 1.8 degrees left of where it went forward.
  EXPECT_NEAR(horse->position().x, 0.1f * std::sin(1.8f * engine::kDegToRad), 1e-5f);
  EXPECT_NEAR(horse->position().z, 0.1f - 0.1f * std::cos(1.8f * engine::kDegToRad), 1e-5f);
}

// Scenes may wire the held flags; each acts like its stick direction, the turn flags crossed.
TEST_F(WalkerTest, WiredFlagsMoveAndTurnLikeTheStickWithTheTurnFlagsCrossed) {
  struct Case {
    const char* name;
    // A pointer to member lets the table name the flag, which is set for one frame and cleared
    // again so that it does not leak into the next case.
    bool Human_Controller1::*flag;
    float dz;
    float yaw;
  };
  const Case cases[] = {
      {"forward", &Human_Controller1::forward, 0.1f, 0},
      {"backward", &Human_Controller1::backward, -0.1f, 0},
      {"left turns right", &Human_Controller1::left, 0, 1.8f},
      {"right turns left", &Human_Controller1::right, 0, -1.8f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    horse->setPosition({});
    horse->setRotation({});
    anim->play("Idle");
    walker->*c.flag = true;
    frames(1);
    walker->*c.flag = false;
    EXPECT_NEAR(horse->position().z, c.dz, 1e-5f);
    EXPECT_NEAR(yawOf(*horse), c.yaw, 1e-3f);
    EXPECT_EQ(anim->currentClip(), "Walk");
  }
}

TEST_F(WalkerTest, KeyTurnsOnlyInThePhysicsStepsOfTheFrameItWentDown) {
  // The press counts as going down during the next frame only. Its two physics steps both see it,
  // giving 2 * 1.8 = 3.6 degrees to the left; three more frames with A held add nothing.
  input().pressKey(Key::A);
  engine.step(0.04);  // a long frame: two physics steps
  EXPECT_NEAR(yawOf(*horse), -3.6f, 1e-3f);
  frames(3);  // still held
  EXPECT_NEAR(yawOf(*horse), -3.6f, 1e-3f);
  input().releaseKey(Key::A);
  input().pressKey(Key::D);
  // D turns right by 1.8 in the first of these frames and not in the second, where it is merely
  // held: -3.6 + 1.8 = -1.8.
  frames(2);
  EXPECT_NEAR(yawOf(*horse), -1.8f, 1e-3f);
}

TEST_F(WalkerTest, ForwardAfterAKickRestartsTheFootstepButBackwardDoesNot) {
  stick(1, 0);
  frames(1);
  ASSERT_EQ(source->playCount(), 1);

  walker->Kick();
  EXPECT_EQ(anim->currentClip(), "Kick");
  EXPECT_FALSE(source->isPlaying());  // the footstep gave way to the kick
  ASSERT_EQ(source->oneShots().size(), 1u);
  EXPECT_EQ(source->oneShots()[0].clip, kickClip);
  EXPECT_FLOAT_EQ(source->pitch, 1.0f);
  EXPECT_FALSE(source->loop);

  // Walking backward puts the walk clip back on the source but leaves it silent and checksound
  // set. The forward step further down clears checksound and starts the sound, taking the play
  // count from 1 to 2.
  stick(-1, 0);
  frames(1);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(source->clip(), walkClip);
  EXPECT_TRUE(walker->checksound);

  stick(1, 0);
  frames(1);
  EXPECT_FALSE(walker->checksound);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(source->playCount(), 2);
  // The start time equals the present one, so the footstep began anew in this frame and was not
  // resumed.
  EXPECT_DOUBLE_EQ(source->startedAt(), engine.time().realtime());
}

TEST_F(WalkerTest, KickEndsInIdleAfterOneSecondEvenWhileWalking) {
  stick(1, 0);
  frames(1);
  walker->Kick();
  // 49 frames are 0.98 s, just short of the kick's end. Walking has already replaced the Kick clip
  // by then, yet the timed return is still to come.
  frames(49);
  EXPECT_EQ(anim->currentClip(), "Walk");  // the stick asked for it again
  EXPECT_TRUE(source->enabled());
  // The stick is centred before the frame in which the second is up; otherwise the walker could
  // ask for Walk again around the return to Idle.
  stick(0, 0);
  frames(1);  // one second after the kick
  EXPECT_EQ(anim->currentClip(), "Idle");
  EXPECT_FALSE(source->enabled());
  stick(1, 0);
  frames(1);
  EXPECT_EQ(anim->currentClip(), "Walk");
  EXPECT_TRUE(source->enabled());
  EXPECT_TRUE(source->isPlaying());
}

TEST_F(WalkerTest, TheFirstOfTwoKicksCutsTheSecondsSound) {
  walker->Kick();
  frames(25);
  // Half a second into the first kick. The second starts its own timer and does not cancel the
  // first, which runs out after 25 more frames and disables the source along with the newer sound.
  walker->Kick();
  ASSERT_EQ(source->oneShots().size(), 1u);
  frames(25);  // one second after the first kick
  EXPECT_EQ(anim->currentClip(), "Idle");
  EXPECT_FALSE(source->enabled());
  EXPECT_TRUE(source->oneShots().empty());
  // The clip is already Idle, so Walk is played by hand to make the second routine's return
  // visible at 1.5 s.
  anim->play("Walk");
  frames(25);  // the second routine ends too, and asks for idle again
  EXPECT_EQ(anim->currentClip(), "Idle");
}

TEST_F(WalkerTest, ActionRoutinesStandStillWhileTheGameIsPaused) {
  walker->_downstate();
  walker->Kick();
  // At time scale 0 the 300 frames stand for 6 s, longer than either action takes, and still
  // neither ends.
  engine.time().setTimeScale(0);
  frames(300);
  EXPECT_EQ(anim->currentClip(), "Kick");
  EXPECT_TRUE(source->enabled());
  engine.time().setTimeScale(1);
  // 50 frames are the kick's one second. Its return to Idle also overrides the up action, whose
  // 2.7 s are not over yet.
  frames(50);
  EXPECT_EQ(anim->currentClip(), "Idle");
  EXPECT_FALSE(source->enabled());
}

TEST_F(WalkerTest, UpActionPlaysItsSoundOnceAndReturnsToIdleAfter2Point7Seconds) {
  // The footstep is started first, so that finding it stopped after the action proves something.
  stick(1, 0);
  frames(1);
  stick(0, 0);
  walker->_downstate();
  EXPECT_TRUE(log.contains("work"));
  EXPECT_EQ(anim->currentClip(), "Up");
  EXPECT_FALSE(source->isPlaying());
  ASSERT_EQ(source->oneShots().size(), 1u);
  EXPECT_EQ(source->oneShots()[0].clip, upClip);
  EXPECT_TRUE(walker->checksound);
  // The return is due after 135 frames, 2.7 s. Looking at 134 and again at 136 leaves a frame on
  // either side for rounding in the summed time.
  frames(134);  // 2.68 s
  EXPECT_EQ(anim->currentClip(), "Up");
  frames(2);
  EXPECT_EQ(anim->currentClip(), "Idle");
  EXPECT_FALSE(source->enabled());
}

TEST_F(WalkerTest, IdleButtonSilencesAtOnce) {
  stick(1, 0);
  frames(1);
  // No frame is run between the call and the checks: the clip and the source must change within
  // up() itself.
  walker->up();
  EXPECT_EQ(anim->currentClip(), "Idle");
  EXPECT_FALSE(source->enabled());
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(WalkerTest, DisabledWalkerStandsStillButStillKicks) {
  // Disabling stops the steps that read the stick, but a direct call to Kick() still works and its
  // timed return still runs to the end after 50 frames.
  walker->setEnabled(false);
  stick(1, -1);
  frames(2);
  EXPECT_EQ(horse->position(), (engine::Vec3{0, 0, 0}));
  EXPECT_EQ(anim->currentClip(), "Idle");
  walker->Kick();
  EXPECT_EQ(anim->currentClip(), "Kick");
  EXPECT_EQ(source->oneShots().size(), 1u);
  frames(50);
  EXPECT_EQ(anim->currentClip(), "Idle");
  EXPECT_FALSE(source->enabled());
}

TEST_F(WalkerTest, KeepsOnlyItsHeadingEveryFrame) {
  // Pitch and roll are to be levelled within one frame while the yaw of 45 is kept.
  horse->setEulerAngles({20, 45, -10});
  frames(1);
  engine::Vec3 e = horse->eulerAngles();
  EXPECT_NEAR(e.x, 0, 1e-3f);
  EXPECT_NEAR(e.y, 45, 1e-2f);
  EXPECT_NEAR(e.z, 0, 1e-3f);
}

TEST(WalkerWiring, MissingSiblingsAreReportedOnceAndNothingBreaks) {
  engine::Engine engine;
  engine::LogCapture log(engine.log());
  auto scene = std::make_unique<engine::Scene>("Walk");
  // The object has a walker and no source, body or animation beside it, so each of the three
  // references stays empty.
  engine::GameObject& bare = scene->createObject({.name = "Bare"});
  Human_Controller1& walker = bare.addComponent<Human_Controller1>();
  engine.runScene(std::move(scene));
  engine.system<engine::Input>().setAxis(InputSource::Script, "Vertical", 1);
  engine.step(0.02);
  engine.step(0.02);
  walker.Kick();
  // Two steps and a kick use the empty references repeatedly, yet the log must hold one line for
  // each. Comparing the whole vector also fixes the order and rules out further errors.
  EXPECT_EQ(log.errors(),
            (std::vector<std::string>{
                "empty reference: Human_Controller1._audiosource on /Bare is not wired",
                "empty reference: Human_Controller1.rb on /Bare is not wired",
                "empty reference: Human_Controller1.Person on /Bare is not wired"}));
}

}  // namespace
