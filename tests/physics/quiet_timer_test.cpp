// Box2D's profiling timer is the program's quiet one: a step of a world with a moving body
// asks it, and no clock, for its timings.

#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/engine.h"
#include "platform/physics/physics.h"
#include "platform/physics/quiet_timer.h"

namespace {

TEST(QuietTimer, BoxTwoDsTimingsOfAStepReachTheQuietTimer) {
  engine::Engine e;
  auto scene = std::make_unique<engine::Scene>("Timer");
  engine::GameObject& mover = scene->createObject({.name = "Mover"});
  mover.addComponent<engine::BoxCollider>();
  mover.addComponent<engine::RigidBody>();
  e.runScene(std::move(scene));
  auto& world = e.system<engine::PhysicsWorld>();
  world.fixedStep(engine::Time::kFixedStep);
  const uint64_t before = engine::box2dTimerAsks();
  world.fixedStep(engine::Time::kFixedStep);
  // A step times itself and its island: several asks, each of which would have read a clock.
  EXPECT_GE(engine::box2dTimerAsks() - before, 4u)
      << "Box2D no longer calls the program's timer: its clock reads are back in every step";
}

}  // namespace
