// The truck's driving model, the waypoint mover of traffic cars and the wheel spinner.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/registry.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/vehicle/truck_driving.h"
#include "platform/vehicle/waypoint_mover.h"
#include "platform/vehicle/wheel_spinner.h"

namespace {

using engine::BoxCollider;
using engine::Engine;
using engine::GameObject;
using engine::InputSource;
using engine::RigidBody;
using engine::Scene;
using engine::TruckDriving;
using engine::Vec3;
using engine::WaypointMover;

// Length of one simulated frame at 60 fps; run() divides by it, so run(0.5) is 30 frames and
// run(6) is 360.
constexpr double kFrame = 1.0 / 60;

// ---------------------------------------------------------------------------------------------
// TruckDriving

class TruckTest : public ::testing::Test {
 protected:
  // Builds and wires the whole scene first and hands it to the engine last. The raw pointers kept
  // here stay good after the move, because moving a unique_ptr passes on ownership and leaves the
  // Scene itself where it is.
  TruckTest() {
    auto s = std::make_unique<Scene>("Road");
    controls_ = &s->createObject({.name = "TruckControls"});
    truck_ = &s->createObject({.name = "Truck"});
    truck_->addComponent<BoxCollider>().size = {2, 2, 4};
    body_ = &truck_->addComponent<RigidBody>();
    body_->mass = 1200;
    drive_ = &truck_->addComponent<TruckDriving>();
    // The active state of this object decides whether the truck answers its controls; the tests
    // below hide it to take them away.
    drive_->controls = controls_;
    engine_.runScene(std::move(s));
  }
  // Sets both axes on each call, so no steering or throttle is left over from an earlier hold().
  // The values stay in force over the following frames until they are set again.
  void hold(float vertical, float horizontal) {
    auto& input = engine_.system<engine::Input>();
    input.setAxis(InputSource::Script, "Vertical", vertical);
    input.setAxis(InputSource::Script, "Horizontal", horizontal);
  }
  /// Runs `seconds` of 60 fps frames, noting the speed after each frame.
  std::vector<float> run(double seconds) {
    std::vector<float> speeds;
    // Rounded before the cast because 1.0 / 60 is not exact in binary: a quotient just under a
    // whole number would lose a frame if it were cut off.
    for (int i = 0; i < static_cast<int>(std::lround(seconds / kFrame)); ++i) {
      engine_.step(kFrame);
      speeds.push_back(drive_->forwardSpeed());
    }
    return speeds;
  }
  // Heading in degrees: 0 looks along +z, and a turn to the right is positive.
  float yaw() const { return engine::yawOf(truck_->rotation()); }

  Engine engine_;
  GameObject* controls_;
  GameObject* truck_;
  RigidBody* body_;
  TruckDriving* drive_;
};

TEST_F(TruckTest, FullThrottleOnAStraightRisesSmoothlyToTopSpeedWithoutSliding) {
  hold(1, 0);
  std::vector<float> speeds = run(6);
  for (size_t i = 1; i < speeds.size(); ++i)
    ASSERT_GE(speeds[i], speeds[i - 1]) << "speed fell back at frame " << i;
  // Exact match, not a near one: after 360 frames the speed must sit on the limit, neither
  // creeping towards it nor passing it.
  EXPECT_FLOAT_EQ(speeds.back(), drive_->topSpeed);
  // Index 59 holds the speed after the 60th frame. The check also needs a top speed that is not
  // reached within that first second.
  EXPECT_NEAR(speeds[59], drive_->acceleration * 1.0f, 0.15f);  // one second in
  // With no steering input not even rounding may push the truck sideways, hence the exact zero.
  EXPECT_EQ(truck_->position().x, 0.0f);
  EXPECT_NEAR(yaw(), 0, 1e-6);
  EXPECT_GT(truck_->position().z, 50.0f);
}

TEST_F(TruckTest, BrakeStopsTheTruckBeforeItReverses) {
  hold(1, 0);
  run(2);
  hold(-1, 0);
  // A new list that begins at the first braking frame, so indexes below count frames since the
  // brake was applied.
  std::vector<float> speeds = run(4);
  // Counts the frames that still roll forward. If the truck never stops, the count ends at
  // speeds.size(), which the assertion after the loop catches.
  size_t stopped = 0;
  while (stopped < speeds.size() && speeds[stopped] > 0)
    ++stopped;
  ASSERT_LT(stopped, speeds.size());
  // About 12 units per second lost to the brake at 14 per second squared: under a second.
  EXPECT_LT(stopped, 60u);
  // Covers the whole way from forward through zero into reverse: resting at zero for some frames
  // would pass, bouncing back up would not.
  for (size_t i = 1; i < speeds.size(); ++i)
    ASSERT_LE(speeds[i], speeds[i - 1]) << "frame " << i;
  // forwardSpeed() is signed, so reversing at full speed reads as minus reverseSpeed.
  EXPECT_FLOAT_EQ(speeds.back(), -drive_->reverseSpeed);
}

TEST_F(TruckTest, SteeringTurnsTheWayOfTheAxisAndMirrorsInReverse) {
  // Throttle and steering are held together. The third row steers a standing truck, which must not
  // turn; the last one steers right in reverse, which swings the heading left.
  struct Case {
    float vertical, horizontal;
    int turn;  // sign of the heading change: + right, - left, 0 none
  } cases[] = {{1, 1, +1}, {1, -1, -1}, {0, 1, 0}, {-1, 1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "V=" << c.vertical << " H=" << c.horizontal);
    // One truck serves all the cases, so its place, heading and velocity are put back before each.
    // The half second without input then separates the reset from the part that is measured.
    truck_->setPosition({});
    truck_->setRotation({});
    body_->setVelocity({});
    hold(0, 0);
    run(0.5);
    hold(c.vertical, c.horizontal);
    run(1.5);
    float y = yaw();
    if (c.turn == 0) {
      EXPECT_NEAR(y, 0, 1e-4);
    } else {
      // Multiplying by the expected sign lets one check serve both directions: a heading of -20
      // with turn -1 gives 20, while a turn the wrong way gives a negative number.
      EXPECT_GT(y * c.turn, 5.0f);
    }
  }
}

// A and D are held on top of "Horizontal" and the sum kept within the axis's range, so each
// case must turn exactly as its lone axis value does.
TEST_F(TruckTest, TurnKeysSteerLikeTheAxisAddedToItWithinItsRange) {
  // The keys and the axis value held together, and the lone axis value they must equal. D counts
  // as +1 and A as -1: D with 0.5 makes 1.5, kept to 1; A with -1 makes -2, kept to -1; A and D
  // cancel out.
  struct Case {
    const char* name;
    bool a, d;
    float horizontal;
    float asAxis;
  } cases[] = {
      {"A alone", true, false, 0, -1},
      {"D alone", false, true, 0, 1},
      {"A with Left", true, false, -1, -1},
      {"D with Left", false, true, -1, 0},
      {"A with half right", true, false, 0.5f, -0.5f},
      {"D with half right", false, true, 0.5f, 1},
      {"A and D", true, true, 0, 0},
  };
  auto& input = engine_.system<engine::Input>();
  // Drives one run from a fresh start and returns the final heading. It goes straight for half a
  // second first, since a truck without speed does not turn, and then steers for a second and a
  // half. Both runs of a case share these timings, so only the source of the steering differs.
  auto drive = [&](bool a, bool d, float horizontal) {
    truck_->setPosition({});
    truck_->setRotation({});
    body_->setVelocity({});
    hold(1, 0);
    run(0.5);
    if (a) input.pressKey(engine::Key::A);
    if (d) input.pressKey(engine::Key::D);
    hold(1, horizontal);
    run(1.5);
    // Lets go of both keys whichever were pressed, so that the following axis-only run is not
    // steered by them.
    input.releaseKey(engine::Key::A);
    input.releaseKey(engine::Key::D);
    return yaw();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float byKeys = drive(c.a, c.d, c.horizontal);
    float byAxis = drive(false, false, c.asAxis);
    EXPECT_NEAR(byKeys, byAxis, 1e-4);
    // Two runs that both failed to turn would also agree, so the heading must have changed as
    // well, to the side asAxis points to.
    if (c.asAxis != 0) {
      EXPECT_GT(byKeys * c.asAxis, 5.0f) << "it did not turn";
    }
  }
}

TEST_F(TruckTest, HeldOrWithControlsHiddenItDoesNotAnswer) {
  struct Case {
    const char* name;
    bool kinematic, controlsShown;
  } cases[] = {{"held kinematic", true, true}, {"controls hidden", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the position is put back, as no case is expected to turn the truck.
    truck_->setPosition({});
    // Both switches are set in each case, so the second one also undoes the kinematic hold of the
    // first and tests hidden controls alone.
    body_->setKinematic(c.kinematic);
    controls_->setActive(c.controlsShown);
    hold(1, 1);
    run(1);
    EXPECT_FALSE(drive_->driving());
    EXPECT_NEAR(truck_->position().z, 0, 1e-5);
    EXPECT_NEAR(yaw(), 0, 1e-4);
  }
}

TEST_F(TruckTest, ControlsHiddenWhileRollingBrakesToAStopDeafToTheTurnKeys) {
  hold(1, 0);
  run(2);
  // The throttle axis is still held at 1 here, so the truck has to brake against an input that
  // asks for full speed.
  controls_->setActive(false);
  // Still rolling for a while, so a turn key that got through would turn it.
  engine_.system<engine::Input>().pressKey(engine::Key::D);
  run(2);
  // Braking must end at exactly zero and not run on into reverse.
  EXPECT_EQ(drive_->forwardSpeed(), 0.0f);
  EXPECT_NEAR(yaw(), 0, 1e-4);
  // No frame is stepped before the next check, so driving() must follow the object's state at
  // once.
  controls_->setActive(true);
  EXPECT_TRUE(drive_->driving());
}

TEST(TruckDriving, UnwiredControlsMeanAlwaysDriving) {
  Engine e;
  auto s = std::make_unique<Scene>("Road");
  GameObject& truck = s->createObject({.name = "Truck"});
  truck.addComponent<BoxCollider>();
  truck.addComponent<RigidBody>();
  // The controls pointer is left unset on purpose: a truck without such an object must drive, not
  // wait for one.
  auto& drive = truck.addComponent<TruckDriving>();
  e.runScene(std::move(s));
  e.system<engine::Input>().setAxis(InputSource::Script, "Vertical", 1);
  for (int i = 0; i < 30; ++i)
    e.step(kFrame);
  EXPECT_TRUE(drive.driving());
  EXPECT_GT(truck.position().z, 0.5f);
}

TEST(TruckDriving, WithoutABodyItSaysSoOnce) {
  Engine e;
  // Capturing starts before the scene runs, so the message is caught whether it comes at the start
  // or in a frame.
  engine::LogCapture log(e.log());
  auto s = std::make_unique<Scene>("Road");
  s->createObject({.name = "Truck"}).addComponent<TruckDriving>();
  e.runScene(std::move(s));
  for (int i = 0; i < 5; ++i)
    e.step(kFrame);
  // Five frames are stepped, so a complaint repeated each frame would show up here as more than
  // one error.
  ASSERT_EQ(log.errors().size(), 1u);
  EXPECT_NE(log.errors()[0].find("/Truck"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// WaypointMover

class MoverTest : public ::testing::Test {
 protected:
  /// A car at the origin on a 10 x 10 square, at 5 units per second.
  void build(bool loop, bool withBody, bool asVectors) {
    auto s = std::make_unique<Scene>("Traffic");
    car_ = &s->createObject({.name = "Car"});
    if (withBody) {
      car_->addComponent<BoxCollider>();
      car_->addComponent<RigidBody>();  // the mover makes it kinematic
    }
    mover_ = &car_->addComponent<WaypointMover>();
    mover_->speed = 5;
    mover_->loop = loop;
    // The car starts where the last corner lies, so a full lap is 40 units, or 8 seconds at speed
    // 5. The first leg runs along +z, the second along +x.
    const Vec3 corners[] = {{0, 0, 10}, {10, 0, 10}, {10, 0, 0}, {0, 0, 0}};
    for (int i = 0; i < 4; ++i) {
      // The mover takes its path either as plain positions or as marker objects in the scene; one
      // build fills just one of the two lists.
      if (asVectors) {
        mover_->positions.push_back(corners[i]);
      } else {
        GameObject& p = s->createObject({.name = "P" + std::to_string(i), .position = corners[i]});
        mover_->points.emplace_back(&p);
      }
    }
    engine_.runScene(std::move(s));
  }
  // Steps of 0.02 s, 50 to the second, move the car 0.1 units each at speed 5.
  void seconds(double s) {
    for (int i = 0; i < static_cast<int>(std::lround(s / 0.02)); ++i)
      engine_.step(0.02);
  }

  Engine engine_;
  GameObject* car_ = nullptr;
  WaypointMover* mover_ = nullptr;
};

TEST_F(MoverTest, FollowsThePathAtItsSpeedFacingTheWayItGoes) {
  struct Case {
    const char* name;
    bool withBody, asVectors;
  } cases[] = {{"kinematic body, marker objects", true, false}, {"no body, vectors", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Builds a new scene for each case and points car_ and mover_ at the new car, so nothing of
    // the previous case is looked at again.
    build(true, c.withBody, c.asVectors);
    seconds(1);
    if (c.withBody) {
      EXPECT_TRUE(car_->getComponent<RigidBody>()->isKinematic);
    }
    EXPECT_NEAR(car_->position().z, 5, 1e-3);
    EXPECT_NEAR(engine::yawOf(car_->rotation()), 0, 1e-3);
    seconds(2);  // 15 along: past the first corner, heading +x
    EXPECT_NEAR(car_->position().x, 5, 1e-3);
    EXPECT_NEAR(car_->position().z, 10, 1e-3);
    EXPECT_NEAR(engine::yawOf(car_->rotation()), 90, 1e-2);
    seconds(5);  // 40 along: the square is closed and it goes round again
    EXPECT_NEAR(car_->position().x, 0, 1e-3);
    EXPECT_NEAR(car_->position().z, 0, 1e-3);
    // Reaching the last corner must already set the target back to the first one, before the next
    // lap begins.
    EXPECT_EQ(mover_->nextPoint(), 0u);
    seconds(1);
    EXPECT_NEAR(car_->position().z, 5, 1e-3);
  }
}

TEST_F(MoverTest, WithoutLoopItStopsAtTheLastPoint) {
  build(false, true, false);
  // Ten seconds would cover 50 units, but the path is 40 long. A car that wrongly looped would be
  // 10 units further on, at z = 10, and not at the origin.
  seconds(10);
  EXPECT_TRUE(mover_->finished());
  EXPECT_NEAR(car_->position().x, 0, 1e-3);
  EXPECT_NEAR(car_->position().z, 0, 1e-3);
}

TEST_F(MoverTest, PauseStopsOnThePathAndResumeDrivesOnFromThere) {
  build(true, true, false);
  seconds(1);
  // Pause goes through the registry by its name, so the test covers the registered operation as
  // well as the method behind it.
  ASSERT_EQ(engine::Registry::global().call(*mover_, "pause"), "");
  Vec3 stopped = car_->position();
  seconds(3);
  EXPECT_EQ(car_->position(), stopped);
  EXPECT_TRUE(mover_->paused());
  ASSERT_EQ(engine::Registry::global().call(*mover_, "resume"), "");
  // Two driven seconds make 10 units, which is the first corner. Had the three paused seconds
  // counted, the car would be 25 units along, at x = 10 and z = 5.
  seconds(1);
  EXPECT_NEAR(car_->position().z, 10, 1e-3);
}

TEST_F(MoverTest, DestroyedMarkerIsSkipped) {
  build(true, false, false);
  engine_.scene().findPath("/P0")->destroy();
  engine::LogCapture log(engine_.log());
  seconds(1);  // straight for the second point instead
  // The way from the origin to (10, 0, 10) is a diagonal, so 5 units along it give x = 5 / 1.414,
  // about 3.5. A car still heading for the destroyed marker would have x = 0.
  EXPECT_GT(car_->position().x, 3);
  // The missing marker is reported once, not in each of the 50 steps.
  EXPECT_EQ(log.errors().size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// WheelSpinner

TEST(WheelSpinner, TurnsAboutItsAxleWhileEnabledAndInGameTime) {
  Engine e;
  auto s = std::make_unique<Scene>("Wheels");
  GameObject& wheel = s->createObject({.name = "Wheel"});
  auto& spin = wheel.addComponent<engine::WheelSpinner>();
  // Degrees per second: 30 frames are half a second and so give 45 degrees.
  spin.speed = 90;
  e.runScene(std::move(s));
  auto angle = [&] { return engine::angleBetween(engine::Quat{}, wheel.localRotation()); };
  for (int i = 0; i < 30; ++i)
    e.step(kFrame);
  EXPECT_NEAR(angle(), 45, 0.5);
  EXPECT_NEAR(wheel.localRotation().rotate({1, 0, 0}).x, 1, 1e-5);  // the axle stays put
  // The wheel must now stand still; the rotation saved next is the reference for both of the
  // remaining checks.
  spin.setEnabled(false);
  engine::Quat before = wheel.localRotation();
  for (int i = 0; i < 30; ++i)
    e.step(kFrame);
  EXPECT_EQ(wheel.localRotation(), before);
  spin.setEnabled(true);
  // The spinner is enabled again, so only the stopped game time can keep the wheel from turning.
  e.time().setTimeScale(0);
  for (int i = 0; i < 30; ++i)
    e.step(kFrame);
  EXPECT_EQ(wheel.localRotation(), before);
}

}  // namespace
