// The clips move the model: legs swing about their hips while walking, the body rears onto
// the hind legs, the hind legs kick, a breath while idle; cross-fades blend the poses, the
// pose stands still while paused, and the model goes back to rest when nothing plays.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/animation.h"
#include "platform/anim/clip_pose.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/engine/engine.h"

namespace {

using engine::Animation;
using engine::ClipPose;
using engine::GameObject;
using engine::Quat;
using engine::Vec3;

// Each test builds a small four-legged model in a real engine, starts or fades clips, steps time
// in frames of 1/60 second and reads the turns and places of the model and its legs. build() must
// come first, because the pointers the other helpers follow are null until then. Poses are
// measured two ways: leg() and bodyPitch() read local turns, while hip() and hoof() work out
// points in the animal's own frame. Angles follow the model facing +Z, so a positive turn about X
// tips the nose down or sends a hoof backwards.
constexpr float kHip = 1.0f;   // hip height
constexpr float kHipZ = 0.7f;  // front hips at +0.7, hind hips at -0.7
constexpr double kFrame = 1.0 / 60;

/// Signed turn about X of a rotation that turns only about X, degrees.
float pitchOf(Quat q) {
  // A turn by angle a about X has x = sin(a/2) and w = cos(a/2), so atan2 yields half the angle.
  // With x = 0.5 and w = 0.866 it gives 30 degrees, doubled to 60. The sign of the quaternion
  // matters: the same turn stored as (-0.5, -0.866) would read as -300.
  return 2 * std::atan2(q.x, q.w) / engine::kDegToRad;
}

class ClipPoseTest : public ::testing::Test {
 protected:
  /// A four-legged animal: the animation and the pose driver on its root, a "Model" child with
  /// a leg at each hip. The animal stands a little way off the origin, turned, so that the
  /// test reads poses relative to it.
  void build(bool wireLegs = true, bool withAnimation = true) {
    // The pointers kept below outlive the move into the engine, since moving the unique_ptr hands
    // over the scene without relocating it.
    auto scene = std::make_unique<engine::Scene>("Pose");
    animal = &scene->createObject({.name = "Animal", .position = {5, 0, 3}});
    animal->setLocalRotation(Quat::fromYaw(30));
    if (withAnimation) {
      clips = &animal->addComponent<Animation>();
      clips->clips = {"Walk", "Idle", "Up", "Kick"};
      // The breathing test relies on this clip running without a call to play().
      clips->clip = "Idle";
    }
    pose = &animal->addComponent<ClipPose>();
    model = &animal->addChild({.name = "Model"});
    pose->body.reset(model);
    const std::array<Vec3, 4> hips = {Vec3{-0.2f, kHip, kHipZ}, Vec3{0.2f, kHip, kHipZ},
                                      Vec3{-0.2f, kHip, -kHipZ}, Vec3{0.2f, kHip, -kHipZ}};
    const char* names[] = {"LegFL", "LegFR", "LegBL", "LegBR"};
    engine::ObjectRef* refs[] = {&pose->legFL, &pose->legFR, &pose->legBL, &pose->legBR};
    for (size_t i = 0; i < 4; ++i) {
      legs[i] = &model->addChild({.name = names[i], .position = hips[i]});
      // With wireLegs false only index 3, legBR, is left unwired. The leg object still exists, so
      // leg(BR) can be read in that case too.
      if (wireLegs || i < 3) refs[i]->reset(legs[i]);
    }
    // These four numbers are what the tests expect back: a 0.8 second stride is 48 frames, and the
    // three angles are the peaks in degrees of the walk, the rear and the kick.
    pose->stride = 0.8f;
    pose->swing = 30;
    pose->rear = 40;
    pose->kick = 60;
    engine.runScene(std::move(scene));
    // One frame passes before a test gets control, so baselines read right after build() come from
    // a scene that has already stepped.
    engine.step(kFrame);
  }
  void run(double seconds) {
    // The small margin absorbs rounding in the summed t. Without it, a sum that lands just under
    // 1.0 after 60 frames would cause a 61st step.
    for (double t = 0; t < seconds - 1e-9; t += kFrame)
      engine.step(kFrame);
  }
  // The turn is relative to the model, so a leg that stays upright under a body pitched by -40
  // reads +40 here.
  float leg(int i) const { return pitchOf(legs[i]->localRotation()); }
  float bodyPitch() const { return pitchOf(model->localRotation()); }
  /// Where a leg's hoof is, in the animal's own frame (its root at the origin, facing +Z).
  Vec3 hoof(int i) const {
    // The hoof is no object of its own: it is the point kHip down the leg's own axis from the hip.
    // Subtracting the root position and undoing its rotation then removes the offset and the 30
    // degree yaw given in build().
    Vec3 world = legs[i]->position() + legs[i]->rotation().rotate({0, -kHip, 0});
    return animal->rotation().inverse().rotate(world - animal->position());
  }
  // A leg's origin is its pivot, so swinging the leg leaves this point alone and only a movement
  // of the body shifts it.
  Vec3 hip(int i) const {
    return animal->rotation().inverse().rotate(legs[i]->position() - animal->position());
  }

  engine::Engine engine;
  // Declared after the engine because its initializer uses engine.log(). Members are destroyed in
  // reverse order, so the capture also goes before the log it listens to.
  engine::LogCapture log{engine.log()};
  GameObject* animal = nullptr;
  GameObject* model = nullptr;
  std::array<GameObject*, 4> legs{};
  // Stays null when build() is told to leave the Animation out, so a test that does so must check
  // it before use.
  Animation* clips = nullptr;
  ClipPose* pose = nullptr;
};

// The order must match the hips, names and refs arrays in build(), since these values index legs.
enum { FL, FR, BL, BR };

TEST_F(ClipPoseTest, WalkingSwingsTheLegsInDiagonalPairsWithTheHoovesOnTheGround) {
  build();
  clips->play("Walk");
  float lowest = 0, highest = 0;
  for (int frame = 0; frame < 48; ++frame) {  // one stride
    engine.step(kFrame);
    lowest = std::min(lowest, leg(FL));
    highest = std::max(highest, leg(FL));
    EXPECT_NEAR(leg(BR), leg(FL), 1e-3f) << "frame " << frame;
    EXPECT_NEAR(leg(FR), -leg(FL), 1e-3f) << "frame " << frame;
    EXPECT_NEAR(leg(BL), -leg(FL), 1e-3f) << "frame " << frame;
    // A straight leg turned 30 degrees reaches down only cos 30 = 0.866 of its length, so the
    // model has to sink by about 0.134 at full swing for the hooves to stay at height 0.
    for (int i : {FL, FR, BL, BR})
      EXPECT_NEAR(hoof(i).y, 0, 1e-3f) << "leg " << i << ", frame " << frame;
  }
  EXPECT_NEAR(highest, 30, 0.5f) << "a leg swings back as far as `swing`";
  EXPECT_NEAR(lowest, -30, 0.5f) << "and as far forward";
  EXPECT_NEAR(bodyPitch(), 0, 1e-3f);
}

TEST_F(ClipPoseTest, UpRearsTheBodyAboutTheHindHipsOnUprightHindLegs) {
  build();
  Vec3 hindHip = hip(BL);
  clips->play("Up");
  run(1.0);
  EXPECT_NEAR(bodyPitch(), -40, 0.01f) << "nose up by `rear`";
  EXPECT_NEAR(hip(BL).y, hindHip.y, 1e-3f) << "the hind hips stay where they were";
  EXPECT_NEAR(hip(BL).z, hindHip.z, 1e-3f);
  for (int i : {BL, BR}) {
    EXPECT_NEAR(hoof(i).y, 0, 1e-3f) << "hind hoof " << i << " on the ground";
    EXPECT_NEAR(hoof(i).z, hindHip.z, 1e-3f) << "right under its hip";
  }
  // The front hips are 1.4 ahead of the pivot, so a 40 degree rear lifts them by about 0.9 to 1.9.
  // A leg of length 1 then cannot reach lower than 0.9, well above this bound.
  for (int i : {FL, FR})
    EXPECT_GT(hoof(i).y, 0.5f) << "forelegs up in the air";

  // The forelegs paw while the clip holds.
  float before = leg(FL);
  run(0.35);
  // Only the size of the change is checked, so either direction of the paw passes.
  EXPECT_GT(std::abs(leg(FL) - before), 5.0f);
}

TEST_F(ClipPoseTest, KickSendsTheHindLegsBackOnceWhileTheForelegsStand) {
  build();
  Vec3 frontHoof = hoof(FL);
  clips->play("Kick");
  // 15 frames bring the kick to its peak, where the full angle can be read.
  run(0.25);
  EXPECT_NEAR(leg(BL), 60, 0.5f) << "hind legs kicked back by `kick`";
  EXPECT_NEAR(leg(BR), 60, 0.5f);
  EXPECT_GT(bodyPitch(), 1.0f) << "the body tips forward onto the forelegs";
  for (int i : {FL, FR}) {
    EXPECT_NEAR(hoof(i).y, 0, 1e-3f);
    EXPECT_NEAR(hoof(i).z, frontHoof.z, 1e-3f) << "the forelegs stay planted";
  }
  // 0.85 seconds after play() the pose must be at rest again, which shows that the kick does not
  // repeat.
  run(0.6);  // past the kick
  for (int i : {FL, FR, BL, BR})
    EXPECT_NEAR(leg(i), 0, 1e-3f);
  EXPECT_NEAR(bodyPitch(), 0, 1e-3f);
  EXPECT_NEAR(model->localPosition().y, 0, 1e-4f);
}

TEST_F(ClipPoseTest, IdleBreathesWithTheBodyAndKeepsTheLegsStill) {
  build();  // starts on "Idle"
  // The limits start crossed so that the first sample replaces both. Starting at 0 would count 0
  // as a height the body had reached.
  float lowest = 1, highest = -1;
  for (int frame = 0; frame < 200; ++frame) {
    engine.step(kFrame);
    lowest = std::min(lowest, model->localPosition().y);
    highest = std::max(highest, model->localPosition().y);
    for (int i : {FL, FR, BL, BR})
      ASSERT_NEAR(leg(i), 0, 1e-4f);
  }
  EXPECT_GT(highest - lowest, 0.015f) << "the breath shows";
  EXPECT_LT(highest - lowest, 0.05f) << "a breath, not a jump";
}

TEST_F(ClipPoseTest, ACrossFadeBlendsThePosesAndTheModelComesToRestWithNothingPlaying) {
  build();
  clips->play("Up");
  run(1.0);
  clips->crossFade("Idle", 0.4f);
  run(0.2);
  // 0.2 of the 0.4 seconds gives each clip half the weight: half of -40 plus half of the level
  // idle body is -20.
  EXPECT_NEAR(bodyPitch(), -20, 0.5f) << "half way through the fade, half the rear";
  // This takes the total to 0.45 seconds, just past the end of the fade.
  run(0.25);
  EXPECT_NEAR(bodyPitch(), 0, 1e-3f);
  EXPECT_NEAR(leg(BL), 0, 1e-3f);

  clips->stopAll();
  engine.step(kFrame);
  EXPECT_EQ(model->localPosition(), (Vec3{0, 0, 0}));
  EXPECT_NEAR(bodyPitch(), 0, 1e-6f);
}

TEST_F(ClipPoseTest, ThePoseStandsStillWhileTheGameIsPausedAndDisablingPutsItAtRest) {
  build();
  clips->play("Walk");
  run(0.1);
  float swung = leg(FL);
  // Guards the pause check below, which would prove nothing if the leg were still upright.
  ASSERT_GT(std::abs(swung), 5.0f);
  engine.time().setTimeScale(0);
  // Frames are still stepped here; only game time stands still.
  run(0.5);
  EXPECT_FLOAT_EQ(leg(FL), swung);
  engine.time().setTimeScale(1);

  // No frame is stepped before the checks, so disabling must itself put the model at rest.
  pose->setEnabled(false);
  for (int i : {FL, FR, BL, BR})
    EXPECT_NEAR(leg(i), 0, 1e-6f);
  EXPECT_EQ(model->localPosition(), (Vec3{0, 0, 0}));
  // Time runs again and "Walk" has not been stopped, so a driver that still wrote poses would move
  // the leg.
  run(0.2);
  EXPECT_NEAR(leg(FL), 0, 1e-6f) << "a disabled pose driver leaves the model alone";
}

// One broken setup: the two flags go to build(), what names the test case, and error is a piece of
// the expected log line.
struct MissingPiece {
  const char* what;
  bool wireLegs, withAnimation;
  const char* error;
};

class ClipPoseMissing : public ClipPoseTest, public ::testing::WithParamInterface<MissingPiece> {};

TEST_P(ClipPoseMissing, IsOneErrorLineAndTheModelStaysAtRest) {
  const MissingPiece& c = GetParam();
  build(c.wireLegs, c.withAnimation);
  if (clips) clips->play("Walk");
  run(0.3);
  std::vector<std::string> errors = log.errors();
  // About 19 frames have run by now, so a single entry shows the complaint is not repeated each
  // frame. The assertion also protects the errors[0] reads below.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("/Animal"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
  // Compared exactly, without a tolerance: even with the other three legs wired, no pose may be
  // applied.
  for (int i : {FL, FR, BL, BR})
    EXPECT_EQ(leg(i), 0);
  EXPECT_EQ(model->localPosition(), (Vec3{0, 0, 0}));
}

// The last argument turns what into the test name, so new rows need unique names made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ClipPoseMissing,
                         ::testing::Values(MissingPiece{"UnwiredLeg", false, true, "legBR"},
                                           MissingPiece{"NoAnimation", true, false,
                                                        "no Animation on the same object"}),
                         [](const auto& param) { return std::string(param.param.what); });

}  // namespace
