// Cameras: which one the scene is seen through, and the follow camera's place behind its
// target.

#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/engine.h"
#include "platform/render/camera.h"

namespace {

using engine::Camera;
using engine::Engine;
using engine::FollowCamera;
using engine::GameObject;
using engine::Quat;
using engine::Scene;
using engine::Vec3;

// Builds a scene with a target and two cameras, then steps the engine at 60 frames a second to see
// which camera is current and where the follow camera goes. The main camera's object starts
// inactive, so every test activates it first. Positions are compared after frames have run.
class CameraTest : public ::testing::Test {
 protected:
  CameraTest() {
    auto s = std::make_unique<Scene>("Cameras");
    horse_ = &s->createObject({.name = "Horse", .rotation = Quat::fromYaw(90)});  // faces +x
    vehicleCam_ = &s->createObject({.name = "VehicleCam"});
    vehicleCam_->addComponent<Camera>();
    mainCam_ = &s->createObject({.name = "MainCam", .active = false});
    mainCam_->addComponent<Camera>();
    follow_ = &mainCam_->addComponent<FollowCamera>();
    engine_.runScene(std::move(s));
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i)
      engine_.step(1.0 / 60);
  }

  Engine engine_;
  GameObject* horse_;
  GameObject* vehicleCam_;
  GameObject* mainCam_;
  FollowCamera* follow_;
};

TEST_F(CameraTest, CurrentIsTheFirstEnabledCameraOnAnActiveObject) {
  EXPECT_EQ(Camera::current(engine_.scene()), vehicleCam_->getComponent<Camera>());
  vehicleCam_->setActive(false);
  mainCam_->setActive(true);
  EXPECT_EQ(Camera::current(engine_.scene()), mainCam_->getComponent<Camera>());
  // The object stays active, so this shows that a disabled component alone rules a camera out.
  // With none left the result is null.
  mainCam_->getComponent<Camera>()->setEnabled(false);
  EXPECT_EQ(Camera::current(engine_.scene()), nullptr);
}

TEST_F(CameraTest, WithoutDampingItSitsBehindAndAboveTheTargetLookingAtIt) {
  mainCam_->setActive(true);
  follow_->damping = 0;
  follow_->setTarget(horse_);
  frames(1);
  Vec3 p = mainCam_->position();
  // The target stands at the origin facing +x, so 8 behind and 4 above is (-8, 4, 0).
  EXPECT_NEAR(p.x, -8, 1e-4);
  EXPECT_NEAR(p.y, 4, 1e-4);
  EXPECT_NEAR(p.z, 0, 1e-4);
  // The camera looks at a point 1 above the target's origin. A dot product of 1 between unit
  // vectors means the same direction.
  Vec3 toFocus = (Vec3{0, 1, 0} - p).normalized();
  EXPECT_NEAR(dot(mainCam_->forward(), toFocus), 1, 1e-4);
}

TEST_F(CameraTest, DampedItClosesInSteadilyAlsoWhileTheGameIsPaused) {
  mainCam_->setActive(true);
  follow_->setTarget(horse_);
  frames(1);  // the first placement is immediate
  // Moves the camera's goal 20 units, from (-8, 4, 0) to (-8, 4, 20).
  horse_->setPosition({0, 0, 20});
  // Game time stands still from here, so the camera can't depend on scaled time to close in.
  engine_.time().setTimeScale(0);
  float last = distance(mainCam_->position(), {-8, 4, 20});
  for (int i = 0; i < 120; ++i) {
    frames(1);
    float now = distance(mainCam_->position(), {-8, 4, 20});
    // Strictly less in each of the 120 frames, so neither a stall nor an overshoot that increases
    // the distance passes.
    ASSERT_LT(now, last) << "frame " << i;
    last = now;
  }
  EXPECT_LT(last, 0.01f);
}

TEST_F(CameraTest, NoTargetOrAGoneOneLeavesTheCameraWhereItIs) {
  mainCam_->setActive(true);
  engine::LogCapture log(engine_.log());
  mainCam_->setPosition({1, 2, 3});
  frames(2);
  EXPECT_EQ(mainCam_->position(), (Vec3{1, 2, 3}));
  follow_->setTarget(horse_);
  frames(1);
  Vec3 placed = mainCam_->position();
  // horse_ is not used after this, and the follow camera has to notice by itself that its target
  // is gone.
  horse_->destroy();
  frames(3);
  EXPECT_EQ(mainCam_->position(), placed);
  EXPECT_TRUE(log.errors().empty());
}

}  // namespace
