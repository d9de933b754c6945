// The truck's wheels roll with its driving: they turn as far as the truck travels, backwards
// in reverse, and stand still with the truck.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/vehicle/truck_driving.h"
#include "platform/vehicle/truck_wheels.h"
#include "platform/vehicle/wheel_spinner.h"

namespace {

using engine::GameObject;
using engine::Quat;
using engine::TruckWheels;
using engine::WheelSpinner;

// Drives a truck on its throttle axis and compares how far its wheels turn with how far it
// travels. The fixture's build() must come first in each test, as it makes the scene and fills the
// pointers; hold() then sets the throttle and run() steps frames while adding up turn and
// distance. The truck's state carries over between runs, so the order of runs within a test
// matters.
constexpr double kFrame = 1.0 / 60;

/// Signed turn about X between two rotations about X, degrees.
float turnBetween(Quat from, Quat to) {
  // The rotation that leads from one to the other. For a turn by angle a about X, x is sin(a / 2)
  // and w is cos(a / 2), so twice their atan2 gives a with its sign: 90 degrees has x = w = 0.707,
  // and 2 * 45 = 90.
  Quat step = from.inverse() * to;
  return 2 * std::atan2(step.x, step.w) / engine::kDegToRad;
}

class TruckWheelsTest : public ::testing::Test {
 protected:
  // Each flag leaves out one thing: the driving model, or the second entry of the wheel list,
  // which is then null.
  void build(bool withDriving = true, bool wireAll = true) {
    auto s = std::make_unique<engine::Scene>("Road");
    truck = &s->createObject({.name = "Truck"});
    truck->addComponent<engine::BoxCollider>().size = {2, 2, 4};
    truck->addComponent<engine::RigidBody>().mass = 1200;
    if (withDriving) driving = &truck->addComponent<engine::TruckDriving>();
    rolling = &truck->addComponent<TruckWheels>();
    rolling->radius = 0.5f;
    for (const char* name : {"WheelFL", "WheelBR"}) {
      GameObject& wheel = truck->addChild({.name = name});
      WheelSpinner& spinner = wheel.addComponent<WheelSpinner>();
      // Starts switched off, so a spinner found enabled later was switched on by the rolling
      // wheels.
      spinner.setEnabled(false);
      wheels.push_back(&wheel);
      spinners.push_back(&spinner);
    }
    rolling->wheels = {spinners[0]};
    if (wireAll)
      rolling->wheels.emplace_back(spinners[1]);
    else
      rolling->wheels.emplace_back(nullptr);
    engine.runScene(std::move(s));
  }
  void hold(float vertical) {
    engine.system<engine::Input>().setAxis(engine::InputSource::Script, "Vertical", vertical);
  }
  /// Runs `seconds` of frames; returns how far the first wheel turned (degrees) and how far
  /// the truck went along its facing meanwhile (units).
  std::pair<float, float> run(double seconds) {
    float turned = 0, travelled = 0;
    // Rounded, because the division may come out just below a whole number and plain truncation
    // would lose a frame. Half a second is 30 frames.
    for (int i = 0; i < static_cast<int>(std::lround(seconds / kFrame)); ++i) {
      Quat before = wheels[0]->localRotation();
      float z = truck->position().z;
      engine.step(kFrame);
      // Added up frame by frame, since comparing only the first and last rotation would lose whole
      // turns.
      turned += turnBetween(before, wheels[0]->localRotation());
      // The truck keeps its starting direction along +z, so the change in z is the signed
      // distance.
      travelled += truck->position().z - z;
    }
    return {turned, travelled};
  }

  engine::Engine engine;
  // Declared after engine because members are built in that order and this one needs the engine's
  // log.
  engine::LogCapture log{engine.log()};
  GameObject* truck = nullptr;
  engine::TruckDriving* driving = nullptr;
  TruckWheels* rolling = nullptr;
  std::vector<GameObject*> wheels;
  std::vector<WheelSpinner*> spinners;
};

TEST_F(TruckWheelsTest, TheWheelsRollAsFarAsTheTruckGoesForwardAndInReverse) {
  build();
  struct Leg {
    const char* what;
    float throttle;
    double seconds;
  };
  // The legs build on each other: braking needs the speed gained going forward, and the same
  // throttle of -1 then drives the truck backwards.
  for (const Leg& leg :
       {Leg{"forward", 1, 2.0}, Leg{"braking", -1, 0.5}, Leg{"reverse", -1, 2.0}}) {
    SCOPED_TRACE(leg.what);
    hold(leg.throttle);
    auto [turned, travelled] = run(leg.seconds);
    // Without real movement the comparison below would pass with 0 against 0.
    ASSERT_GT(std::abs(travelled), 0.5f);
    // Turning by the arc the wheel's rim rolls along the road, one frame behind at most.
    float rolled = travelled / rolling->radius / engine::kDegToRad;
    // Distance over radius is the angle in radians: 1 unit at radius 0.5 is 2 radians, about 114.6
    // degrees. The sign is kept, so wheels turning the wrong way fail.
    EXPECT_NEAR(turned, rolled, std::abs(rolled) * 0.05f);
    for (WheelSpinner* spinner : spinners)
      EXPECT_TRUE(spinner->enabled());
  }
}

TEST_F(TruckWheelsTest, TheWheelsStandStillWithTheTruck) {
  build();
  auto [still, none] = run(0.5);
  // Exact, as a truck at rest must not turn its wheels even slightly.
  EXPECT_EQ(still, 0);
  for (WheelSpinner* spinner : spinners)
    EXPECT_FALSE(spinner->enabled());

  hold(1);
  run(1.0);
  hold(0);
  driving->rolling = 100;  // rolls to a stop at once
  run(0.5);
  // Makes sure the truck has really stopped before its wheels are expected to stay put.
  ASSERT_NEAR(driving->forwardSpeed(), 0, 1e-3f);
  Quat stopped = wheels[0]->localRotation();
  run(0.5);
  EXPECT_EQ(wheels[0]->localRotation(), stopped);
  for (WheelSpinner* spinner : spinners)
    EXPECT_FALSE(spinner->enabled());
}

TEST_F(TruckWheelsTest, WithoutADrivingModelItSaysSoOnceAndTheWheelsStayStill) {
  build(/*withDriving=*/false);
  run(0.5);
  // 30 frames have run, so a message repeated in each frame would fail here.
  ASSERT_EQ(log.errors().size(), 1u);
  EXPECT_NE(log.errors()[0].find("TruckWheels on /Truck needs a TruckDriving"), std::string::npos)
      << log.errors()[0];
  for (WheelSpinner* spinner : spinners)
    EXPECT_FALSE(spinner->enabled());
}

TEST_F(TruckWheelsTest, AnUnwiredWheelIsNamedOnceAndTheOthersStillRoll) {
  build(/*withDriving=*/true, /*wireAll=*/false);
  hold(1);
  run(1.0);
  ASSERT_EQ(log.errors().size(), 1u);
  // Index 1 is the entry build() left null, and the message has to point to it.
  EXPECT_NE(log.errors()[0].find("wheels[1]"), std::string::npos) << log.errors()[0];
  EXPECT_TRUE(spinners[0]->enabled());
  // This spinner exists but is not in the list, so nothing switches it on.
  EXPECT_FALSE(spinners[1]->enabled());
}

}  // namespace
