// The autopilot verbs run in-process on small scenes built in code, with a walker of this
// file's own that answers the axes the way the game's walkers do.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>

#include "platform/core/registry.h"
#include "platform/engine/engine.h"
#include "platform/frontend/headless/autopilot.h"
#include "platform/frontend/headless/scenario.h"
#include "platform/input/input.h"
#include "platform/input/steering.h"
#include "platform/physics/physics.h"
#include "platform/vehicle/truck_driving.h"
#include "tests/support/one_scene.h"

namespace engine {
namespace {

/// Forward on any push of "Vertical" above 0, a fixed turn per physics step only beyond 0.8
/// of "Horizontal", through its rigid body: how the game's walkers answer the axes.
class AutopilotWalker : public Component {
 public:
  float moveSpeed = 3;
  float turnSpeed = 120;
  // With physics steps of 0.02 s a push forward moves 3 * 0.02 = 0.06 units and a turn is 120 *
  // 0.02 = 2.4 degrees, whatever the size of the push.
  void onFixedStep() override {
    auto* rb = gameObject().getComponent<RigidBody>();
    Input& input = engine().system<Input>();
    float dt = engine().time().deltaTime();
    if (input.axis("Vertical") > 0 && rb)
      rb->movePosition(gameObject().position() + gameObject().forward() * moveSpeed * dt);
    // The thresholds are compared in double, where a float 0.8f is about 0.800000012 and so
    // already counts as beyond 0.8.
    double h = input.axis("Horizontal");
    if (h < -0.8) gameObject().rotateAboutUp(-turnSpeed * dt);
    if (h > 0.8) gameObject().rotateAboutUp(turnSpeed * dt);
  }
};
RC_REGISTER_COMPONENT(AutopilotWalker, [](auto& k) {
  k.field("moveSpeed", &AutopilotWalker::moveSpeed);
  k.field("turnSpeed", &AutopilotWalker::turnSpeed);
});
// Initialising a constant makes the call run before main, so the kind is known by the time a test
// runs walk-to. The message about no enabled walker is expected to list this name.
[[maybe_unused]] const bool kWalkerKind = registerWalkerKind("AutopilotWalker");

/// Notes the lowest x its object was at, to tell which way it went.
class AutopilotTrail : public Component {
 public:
  // Starting at 0 suits an object that sets out from x = 0, as the dog does; one that stayed at
  // positive x would still report 0.
  float minX = 0;
  void onFixedStep() override { minX = std::min(minX, gameObject().position().x); }
};
RC_REGISTER_COMPONENT(AutopilotTrail, [](auto&) {});

/// "Farm": two walkers (the horse's disabled), a route point, a barn and a parked truck.
std::unique_ptr<SceneProvider> farmScenes() {
  return std::make_unique<test_support::OneScene>("Farm", [](Scene& scene) {
    auto walker = [&](const char* n, Vec3 at, bool enabled) -> GameObject& {
      GameObject& o = scene.createObject({.name = n, .position = at});
      o.addComponent<RigidBody>().isKinematic = true;
      // The collider is on a child, so the walker's touch has to be noticed through its Body.
      o.addChild({.name = "Body"}).addComponent<CircleCollider>().radius = 0.4f;
      o.addComponent<AutopilotWalker>().setEnabled(enabled);
      return o;
    };
    walker("Horse", {20, 0, 0}, false);
    GameObject& dog = walker("Dog", {}, true);
    dog.addComponent<AutopilotTrail>();
    GameObject& turn = scene.createObject({.name = "Turn", .position = {-6, 0, 6}});
    // The dog sets out from the origin, so the point at (-6, 6) leads it away from the barn at (6,
    // 14) first. The two legs are about 8.5 and 14.4 units, some 7.6 s at 3 units/s.
    auto& route = dog.addComponent<RoutePoints>();
    route.points = {ObjectRef(&turn)};
    route.radius = 1;
    GameObject& barn = scene.createObject({.name = "Barn", .position = {6, 0, 14}});
    auto& door = barn.addComponent<BoxCollider>();
    door.isTrigger = true;
    door.size = {2, 2, 2};
    // At 30 units from the dog this takes close to 10 s to reach, which lets a one second limit
    // run out on the way.
    scene.createObject({.name = "Marker", .position = {0, 0, 30}}).addComponent<BoxCollider>();
    GameObject& truck = scene.createObject({.name = "Truck", .position = {-20, 0, 0}});
    truck.addComponent<BoxCollider>();
    truck.addComponent<RigidBody>().isKinematic = true;  // held while the dog walks
    truck.addComponent<TruckDriving>();
  });
}

// The tests share this setup: one engine and one output stream, with a new runner for each run()
// call. A scene loaded by one call is still there for the next, and out_ keeps the text of earlier
// calls.
class AutopilotTest : public ::testing::Test {
 protected:
  // Setting the provider loads nothing yet; the scene appears when a scenario says "load Farm".
  AutopilotTest() { engine_.setSceneProvider(farmScenes()); }
  int run(const std::string& text) {
    scenario::Runner runner(engine_, out_, 1.0 / 60);
    return runner.runText(text, "autopilot.scenario");
  }
  // The result of findPath is dereferenced unchecked, so a scene must be loaded and the path must
  // exist.
  GameObject& object(const char* path) { return *engine_.scene().findPath(path); }

  Engine engine_;
  std::ostringstream out_;
};

TEST_F(AutopilotTest, WalksTheEnabledWalkerByTheRouteIntoTheTarget) {
  ASSERT_EQ(run("load Farm\nwalk-to /Barn 30\n"), 0) << out_.str();
  EXPECT_NE(out_.str().find("walk-to /Barn reached"), std::string::npos) << out_.str();
  Vec3 dog = object("/Dog").position();
  // In plan a corner of the 2 by 2 trigger is 1.41 from its centre and the dog's circle adds 0.4,
  // so touching means about 1.8 at most; 2.5 leaves some slack.
  EXPECT_LT(distance(dog, {6, 0, 14}), 2.5f);
  EXPECT_EQ(object("/Horse").position(), (Vec3{20, 0, 0}));  // the disabled one stays
  // By the route point at (-6, 6), not straight for the barn up and to the right.
  EXPECT_LT(object("/Dog").getComponent<AutopilotTrail>()->minX, -4.5f);
  Input& input = engine_.system<Input>();
  // The verb must let go of the axes when it ends, or the dog would walk on in later frames.
  EXPECT_EQ(input.axis("Vertical"), 0);
  EXPECT_EQ(input.axis("Horizontal"), 0);
}

struct FailCase {
  const char* name;
  const char* scenario;
  int exitCode;
  const char* says;
};

// Exit code 1 is for a scenario that ran and failed, 2 for a line that is refused for its
// arguments. The rows with code 2 need no load line, as they never get as far as walking.
const FailCase kFailures[] = {
    {"TimeRunsOut", "load Farm\nwalk-to /Marker 1\n", 1,
     "walk-to /Marker: touching it within 1.0 s, found /Dog at"},
    {"NoSuchTarget", "load Farm\nwalk-to /Nowhere\n", 1,
     "walk-to /Nowhere: an object there, found none"},
    {"TargetWithoutCollider", "load Farm\nwalk-to /Turn 5\n", 1,
     "walk-to /Turn: a collider to touch there, found none"},
    {"TruckHeldKinematic", "load Farm\ndrive-to /Barn\n", 1,
     "drive-to /Barn: a truck to drive, found /Truck is held kinematic"},
    {"PathWithoutSlash", "walk-to Barn\n", 2, ""},
    {"SecondsNotPositive", "walk-to /Barn 0\n", 2, ""},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FailCase; otherwise a parameter would be printed as raw bytes.
void PrintTo(const FailCase& c, std::ostream* out) {
  *out << c.name;
}

class AutopilotFailures : public AutopilotTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(AutopilotFailures, FailWithWhereItGotTo) {
  const FailCase& c = GetParam();
  // The message is looked for in the runner's stream and stderr joined together, so a row need not
  // say which of the two carries it.
  testing::internal::CaptureStderr();
  int code = run(c.scenario);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, c.exitCode) << out_.str() << err;
  EXPECT_NE((out_.str() + err).find(c.says), std::string::npos) << out_.str() << err;
  // The rows without a load line may leave the engine with no Input system, hence the question
  // first. Where there is one, a failed verb must also have centred both axes.
  if (engine_.findSystem<Input>()) {
    EXPECT_EQ(engine_.system<Input>().axis("Vertical"), 0);
    EXPECT_EQ(engine_.system<Input>().axis("Horizontal"), 0);
  }
}

// GoogleTest needs these names to be unique and made of letters, digits or underscores, which the
// name column has to respect.
INSTANTIATE_TEST_SUITE_P(Autopilot, AutopilotFailures, ::testing::ValuesIn(kFailures),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(AutopilotTest, WithNoWalkerEnabledItSaysWhichKindsItLookedFor) {
  // Loading is a run of its own so that the dog's walker can be disabled before walk-to looks for
  // one; the horse's is disabled from the start.
  ASSERT_EQ(run("load Farm\n"), 0);
  object("/Dog").getComponent<AutopilotWalker>()->setEnabled(false);
  EXPECT_EQ(run("walk-to /Barn 5\n"), 1);
  EXPECT_NE(out_.str().find("no active, enabled walker ("), std::string::npos) << out_.str();
  EXPECT_NE(out_.str().find("AutopilotWalker"), std::string::npos) << out_.str();
}

// The error is the bearing of the target minus the yaw, wrapped to the shorter way round. From yaw
// 170 the point (-1, -5) bears -168.69, which is 191.31, so the error is 21.31 to the right and
// not -338.69.
TEST(AutopilotSteering, HeadingErrorIsSignedToTheRight) {
  struct Case {
    float yaw;
    Vec3 to;
    float error;
  } cases[] = {{0, {0, 0, 5}, 0},          {0, {5, 0, 0}, 90},   {0, {-5, 0, 0}, -90},
               {0, {0, 0, -5}, 180},       {90, {0, 0, 5}, -90}, {170, {-1, 0, -5}, 21.31f},
               {-170, {1, 0, -5}, -21.31f}};
  for (const Case& c : cases)
    EXPECT_NEAR(autopilot::headingError({}, c.yaw, c.to), c.error, 0.05f)
        << "yaw " << c.yaw << " to (" << c.to.x << ", " << c.to.z << ")";
}

// With a dead band of 3 degrees, an error of 2 walks straight on, 10 walks and turns at once, and
// 120 turns on the spot. Pushes are 0 or full because the walkers ignore a turn below 0.8.
TEST(AutopilotSteering, WalkerGetsFullPushesOutsideTheDeadBandOnly) {
  struct Case {
    float error;
    float vertical, horizontal;
  } cases[] = {{2, 1, 0}, {-2, 1, 0}, {10, 1, 1}, {-10, 1, -1}, {120, 0, 1}, {-120, 0, -1}};
  for (const Case& c : cases) {
    autopilot::Axes a = autopilot::steerWalker(c.error, 3);
    EXPECT_EQ(a.vertical, c.vertical) << c.error;
    EXPECT_EQ(a.horizontal, c.horizontal) << c.error;
  }
}

// The second argument is the speed. The same 90 degree error gives a negative push at 12 and a
// positive one at 0.5, so speed and angle decide together.
TEST(AutopilotSteering, TruckBrakesForASharpTurnButNeverReverses) {
  EXPECT_EQ(autopilot::steerTruck(0, 0).vertical, 1);
  EXPECT_LT(autopilot::steerTruck(90, 12).vertical, 0);    // too fast for the turn: brake
  EXPECT_GT(autopilot::steerTruck(90, 0.5f).vertical, 0);  // stopped: creep on, not back
  EXPECT_EQ(autopilot::steerTruck(90, 0).horizontal, 1);
  EXPECT_EQ(autopilot::steerTruck(-90, 0).horizontal, -1);
}

}  // namespace
}  // namespace engine
