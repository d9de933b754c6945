// A body carried by another: an animal standing in the truck's bed is a kinematic body on a
// child of the truck, and must ride along as the truck drives, whichever body the world
// happened to meet first.

#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/engine.h"
#include "platform/physics/physics.h"

namespace {

using engine::BoxCollider;
using engine::GameObject;
using engine::RigidBody;
using engine::Vec3;

constexpr float kStep = engine::Time::kFixedStep;

TEST(RidersTest, KinematicBodyOnAChildOfAMovingBodyRidesAlong) {
  // Bodies are met in scene order: an animal laid out in the truck comes after it; one put
  // into the truck while the level runs may come before it.
  for (bool loadedLater : {false, true}) {
    SCOPED_TRACE(loadedLater ? "put into the truck later" : "laid out in the truck");
    engine::Engine engine;
    auto scene = std::make_unique<engine::Scene>("Riders");
    GameObject* rider = nullptr;
    if (loadedLater) rider = &scene->createObject({.name = "Rider", .position = {0, 0.9f, -2}});
    GameObject& truck = scene->createObject({.name = "Truck"});
    truck.addComponent<BoxCollider>();
    auto& truckBody = truck.addComponent<RigidBody>();
    truckBody.linearDamping = 0;
    if (!loadedLater) {
      rider = &scene->createObject({.name = "Rider"});
      rider->setParent(&truck);
      rider->setLocalPosition({0, 0.9f, -2});
    }
    auto& riderCollider = rider->addComponent<BoxCollider>();
    rider->addComponent<RigidBody>().isKinematic = true;
    GameObject& gate = scene->createObject({.name = "Gate", .position = {0, 0, 18}});
    auto& gateVolume = gate.addComponent<BoxCollider>();
    gateVolume.isTrigger = true;
    engine.runScene(std::move(scene));
    if (loadedLater) rider->setParent(&truck);

    truckBody.setVelocity({0, 0, 10});
    for (int i = 0; i < 100; ++i)
      engine.step(kStep);

    const Vec3 t = truck.position();
    const Vec3 r = rider->position();
    ASSERT_GT(t.z, 19);
    EXPECT_NEAR(r.x, t.x, 1e-3);
    EXPECT_NEAR(r.y, 0.9, 1e-3);
    EXPECT_NEAR(r.z, t.z - 2, 0.25) << "one step behind at most";
    // Its body went with it: the volume it now stands in sees it.
    EXPECT_TRUE(engine.system<engine::PhysicsWorld>().overlaps(riderCollider, gateVolume));
  }
}

}  // namespace
