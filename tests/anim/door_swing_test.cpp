// The door that follows its Animator: it swings open while the machine is in "Open" and shut
// again in any other state, over its swing time, holds still while the game is paused, and a
// swing with no door wired says so.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "platform/anim/animation.h"
#include "platform/anim/door_swing.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/engine/engine.h"

namespace {

using engine::GameObject;
using engine::Quat;

constexpr double kFrame = 1.0 / 60;

class DoorSwingTest : public ::testing::Test {
 protected:
  /// A cage with its state machine and a door at its hinge, standing turned 20 degrees.
  void build(bool wireDoor = true) {
    auto scene = std::make_unique<engine::Scene>("Cage");
    GameObject& cage = scene->createObject({.name = "Cage"});
    machine = &cage.addComponent<engine::Animator>();
    machine->parameters = {"doorOpen"};
    machine->states = {"Closed", "Open"};
    machine->transitions = {"Closed -> Open when doorOpen", "Open -> Closed when !doorOpen"};
    swing = &cage.addComponent<engine::DoorSwing>();
    swing->openYaw = -90;
    swing->swingSeconds = 1;
    door = &cage.addChild({.name = "Door", .position = {1, 0, -2}});
    door->setLocalRotation(Quat::fromYaw(20));
    if (wireDoor) swing->door.reset(door);
    engine.runScene(std::move(scene));
    engine.step(kFrame);
  }
  void run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += kFrame)
      engine.step(kFrame);
  }
  float turned() const { return std::remainder(engine::yawOf(door->localRotation()) - 20, 360.0f); }

  engine::Engine engine;
  engine::LogCapture log{engine.log()};
  engine::Animator* machine = nullptr;
  engine::DoorSwing* swing = nullptr;
  GameObject* door = nullptr;
};

TEST_F(DoorSwingTest, OpensOverItsSwingTimeAndShutsAgainByTheMachinesState) {
  build();
  run(0.5);
  EXPECT_NEAR(turned(), 0, 1e-3) << "closed until the machine opens";
  machine->setBool("doorOpen", true);
  run(0.5);
  EXPECT_LT(turned(), -30);
  EXPECT_GT(turned(), -60) << "half way, eased";
  run(0.6);
  EXPECT_NEAR(turned(), -90, 1e-2);
  EXPECT_NEAR(door->localPosition().x, 1, 1e-6) << "it turns about its hinge";
  machine->setBool("doorOpen", false);
  run(1.1);
  EXPECT_NEAR(turned(), 0, 1e-2);
  EXPECT_TRUE(log.errors().empty());
}

TEST_F(DoorSwingTest, HoldsStillWhileTheGameIsPaused) {
  build();
  machine->setBool("doorOpen", true);
  run(0.4);
  const float before = turned();
  engine.time().setTimeScale(0);
  run(1);
  EXPECT_FLOAT_EQ(turned(), before);
}

TEST_F(DoorSwingTest, WithNoDoorWiredSaysSoAndSwingsNothing) {
  build(false);
  machine->setBool("doorOpen", true);
  run(1.2);
  EXPECT_NEAR(turned(), 0, 1e-3);
  ASSERT_EQ(log.errors().size(), 1u);
  EXPECT_NE(log.errors().front().find("/Cage: DoorSwing has no door"), std::string::npos);
}

}  // namespace
