// Traffic cars stopping for the truck and for each other, on a short straight road.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/engine/engine.h"
#include "platform/physics/physics.h"
#include "platform/vehicle/waypoint_mover.h"
#include "platform/vehicle/wheel_spinner.h"
#include "triggers/trafficcontrold.h"

namespace {

using engine::BoxCollider;
using engine::GameObject;
using engine::RigidBody;
using engine::Vec3;
using engine::WaypointMover;
using engine::WheelSpinner;

// The road runs along +Z. A car is a 2 x 4 body driving at 5 units/s towards z = 200, with two
// spinning wheels and a 2 x 3 front volume just ahead of its bonnet (z + 2.5 to z + 5.5).
struct Car {
  GameObject* body;
  GameObject* front;
  WaypointMover* mover;
  std::vector<WheelSpinner*> wheels;
};

class TrafficTest : public ::testing::Test {
 protected:
  Car car(const std::string& name, float z) {
    GameObject& body = scene->createObject({.name = name, .tag = "traffic", .position = {0, 0, z}});
    body.addComponent<RigidBody>().isKinematic = true;
    body.addComponent<BoxCollider>().size = {2, 1, 4};
    WaypointMover& mover = body.addComponent<WaypointMover>();
    mover.positions = {{0, 0, 200}};
    mover.speed = 5;
    mover.loop = false;
    Car c{&body, nullptr, &mover, {}};
    for (const char* wheel : {"WheelL", "WheelR"})
      c.wheels.push_back(&body.addChild({.name = wheel}).addComponent<WheelSpinner>());
    c.front = &body.addChild({.name = "Front", .position = {0, 0, 4}});
    auto& volume = c.front->addComponent<BoxCollider>();
    volume.isTrigger = true;
    volume.size = {2, 1, 3};
    auto& stop = c.front->addComponent<trafficcontrold>();
    for (WheelSpinner* w : c.wheels)
      stop._tires.push_back(w);
    return c;
  }
  // Something with a body, parked far off the road until placed.
  GameObject& other(const std::string& name, const std::string& tag) {
    GameObject& o = scene->createObject({.name = name, .tag = tag, .position = {50, 0, 0}});
    o.addComponent<RigidBody>().isKinematic = true;
    o.addComponent<BoxCollider>().size = {2, 1, 2};
    return o;
  }
  void start() { engine.runScene(std::move(scene)); }
  void steps(int n) {
    for (int i = 0; i < n; ++i)
      engine.step(engine::Time::kFixedStep);
  }
  static bool wheelsTurn(const Car& c) {
    for (WheelSpinner* w : c.wheels)
      if (!w->enabled()) return false;
    return true;
  }

  engine::Engine engine;
  engine::LogCapture log{engine.log()};
  std::unique_ptr<engine::Scene> scene = std::make_unique<engine::Scene>("Road");
};

TEST_F(TrafficTest, CarWaitsForTheTruckAndForTrafficButNotForAnythingElse) {
  struct Case {
    const char* tag;
    bool stops;
  };
  const Case cases[] = {
      {"Player", true},    {"traffic", true}, {"animal", false},
      {"Untagged", false}, {"player", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    scene = std::make_unique<engine::Scene>("Road");
    Car taxi = car("Taxi", 0);
    GameObject& thing = other("Thing", c.tag);
    start();
    steps(2);
    ASSERT_FALSE(taxi.mover->paused());

    float z = taxi.body->position().z;
    thing.setPosition({0, 0, z + 5});
    steps(3);
    EXPECT_EQ(taxi.mover->paused(), c.stops);
    EXPECT_EQ(wheelsTurn(taxi), !c.stops);
    float waited = taxi.body->position().z;
    steps(5);
    if (c.stops)
      EXPECT_FLOAT_EQ(taxi.body->position().z, waited);
    else
      EXPECT_GT(taxi.body->position().z, waited);

    thing.setPosition({50, 0, 0});  // drives away
    steps(2);
    EXPECT_FALSE(taxi.mover->paused());
    EXPECT_TRUE(wheelsTurn(taxi));
    steps(2);
    EXPECT_GT(taxi.body->position().z, waited);
  }
  EXPECT_TRUE(log.errors().empty());
}

TEST_F(TrafficTest, RearCarQueuesUntilTheFrontCarHasLeftItsVolume) {
  Car front = car("Front", 10);
  Car rear = car("Rear", 4);  // rear's volume (z 6.5 to 9.5) reaches into the front car (8 to 12)
  front.mover->pause();       // held, as after the truck hit it
  start();
  steps(3);
  EXPECT_TRUE(rear.mover->paused());
  EXPECT_FALSE(wheelsTurn(rear));

  front.mover->resume();
  int waitedSteps = 0;
  while (rear.mover->paused() && waitedSteps < 200) {
    steps(1);
    ++waitedSteps;
  }
  ASSERT_LT(waitedSteps, 200);
  // The front car moved out: its back (z - 2) is past the end of the rear's volume.
  EXPECT_GT(front.body->position().z - 2, rear.body->position().z + 5.5f - 0.2f);
  EXPECT_TRUE(wheelsTurn(rear));
}

TEST_F(TrafficTest, CarNeverWaitsForItsOwnBody) {
  Car taxi = car("Taxi", 0);
  // A volume with a body of its own that reaches back over the car's bonnet.
  taxi.front->setLocalPosition({0, 0, 2});
  taxi.front->addComponent<RigidBody>().isKinematic = true;
  start();
  steps(5);
  EXPECT_FALSE(taxi.mover->paused());
  EXPECT_GT(taxi.body->position().z, 0.3f);
}

TEST_F(TrafficTest, CarIsSetUprightEveryFrameKeepingItsHeading) {
  GameObject& carBody = scene->createObject({.name = "Car", .tag = "traffic"});
  carBody.addChild({.name = "Front"}).addComponent<trafficcontrold>();
  start();
  carBody.setEulerAngles({12, 70, -8});
  engine.step(0.016);
  Vec3 e = carBody.eulerAngles();
  EXPECT_NEAR(e.x, 0, 1e-3f);
  EXPECT_NEAR(e.y, 70, 1e-2f);
  EXPECT_NEAR(e.z, 0, 1e-3f);
}

TEST_F(TrafficTest, VolumeWithoutACarToStopIsReportedOnce) {
  GameObject& lone = scene->createObject({.name = "Lone"});
  lone.addComponent<BoxCollider>().isTrigger = true;
  lone.addComponent<trafficcontrold>();
  GameObject& truck = other("Truck", "Player");
  start();
  truck.setPosition({0, 0, 0});
  steps(3);
  EXPECT_EQ(log.errors(), (std::vector<std::string>{"trafficcontrold on /Lone has no parent: it "
                                                    "belongs on a child of the traffic car"}));
}

TEST_F(TrafficTest, TruckLeavingDoesNotReleaseACarStillWaitingForAnotherCar) {
  Car taxi = car("Taxi", 0);
  GameObject& truck = other("Truck", "Player");
  GameObject& van = other("Van", "traffic");
  start();
  truck.setPosition({-0.5f, 0, 4});
  van.setPosition({0.5f, 0, 4.5f});
  steps(3);
  ASSERT_TRUE(taxi.mover->paused());
  float waited = taxi.body->position().z;

  // The truck's exit lets the car go, the van's stay holds it again: at most one step's drive.
  truck.setPosition({50, 0, 20});
  steps(2);
  EXPECT_TRUE(taxi.mover->paused());
  EXPECT_FALSE(wheelsTurn(taxi));
  steps(5);
  EXPECT_LE(taxi.body->position().z - waited, 0.1f + 1e-4f);  // 5 units/s for one step

  van.setPosition({50, 0, 40});
  steps(2);
  EXPECT_FALSE(taxi.mover->paused());
  EXPECT_TRUE(wheelsTurn(taxi));
}

}  // namespace
