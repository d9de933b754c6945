// Rigid bodies on the ground plane: moves, switching kinematic, write-back of transforms,
// collider shapes, and runs that repeat exactly.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/registry.h"
#include "platform/engine/engine.h"
#include "platform/physics/physics.h"

namespace {

using engine::BoxCollider;
using engine::CircleCollider;
using engine::Collider;
using engine::Engine;
using engine::GameObject;
using engine::MeshCollider;
using engine::Quat;
using engine::RigidBody;
using engine::Scene;
using engine::Vec3;

// Drives rigid bodies through a real engine and checks where they end up, how fast they move and
// what is reported after a known number of fixed steps. Most tests build objects in the fixture's
// scene, give them a collider and usually a body, hand the scene to the engine with start(), then
// set velocities, forces or targets and advance with steps(). References taken while building stay
// in use after the hand-over, so the tests read results straight from the same objects. The
// determinism test stands apart: it builds its own engine twice and collects text through a global
// log pointer.
constexpr float kStep = engine::Time::kFixedStep;

class BodiesTest : public ::testing::Test {
 protected:
  BodiesTest() : scene_(std::make_unique<Scene>("Bodies")) {}
  GameObject& object(std::string name, Vec3 at = {}, Quat rot = {}) {
    return scene_->createObject({.name = std::move(name), .position = at, .rotation = rot});
  }
  // Adds a box of default size and then the body, and sets the kinematic flag through the field.
  // Callers use it before start(), so the flag is in place when the scene begins to run.
  RigidBody& body(GameObject& o, bool kinematic) {
    o.addComponent<BoxCollider>();
    auto& rb = o.addComponent<RigidBody>();
    rb.isKinematic = kinematic;
    return rb;
  }
  // Gives the scene away, so object() must not be called afterwards: it reaches through scene_.
  void start() { engine_.runScene(std::move(scene_)); }
  void steps(int n) {
    // Each call advances time by exactly one fixed step, so n counts physics steps and not frames
    // of varying length.
    for (int i = 0; i < n; ++i)
      engine_.step(kStep);
  }

  // Declared before scene_, so a scene that was never started is destroyed while the engine still
  // exists.
  Engine engine_;
  std::unique_ptr<Scene> scene_;
};

// Compares axis by axis, so a failure tells which one is off. Tests that build up more rounding
// pass a wider eps.
void expectNear(Vec3 got, Vec3 want, float eps = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, eps);
  EXPECT_NEAR(got.y, want.y, eps);
  EXPECT_NEAR(got.z, want.z, eps);
}

TEST_F(BodiesTest, MovePositionArrivesInOneStepAndDoesNotCoast) {
  for (bool kinematic : {true, false}) {
    SCOPED_TRACE(kinematic ? "kinematic" : "dynamic");
    // Each kind of body gets its own engine and scene, so nothing from the kinematic pass can
    // carry over into the dynamic one.
    Engine e;
    auto s = std::make_unique<Scene>("Move");
    GameObject& o = s->createObject({.name = "Walker"});
    o.addComponent<BoxCollider>();
    auto& rb = o.addComponent<RigidBody>();
    rb.isKinematic = kinematic;
    rb.linearDamping = 0.5f;  // a dynamic move must still arrive exactly
    e.runScene(std::move(s));
    rb.movePosition({0.4f, 2, -0.3f});
    e.step(kStep);
    expectNear(o.position(), {0.4f, 2, -0.3f});
    // Two further steps with no new target: a velocity left over from the move would carry the
    // body past it here.
    e.step(kStep);
    e.step(kStep);
    expectNear(o.position(), {0.4f, 2, -0.3f});
    expectNear(rb.velocity(), {});
  }
}

TEST_F(BodiesTest, MoveRotationTurnsAboutTheVerticalAxisOnly) {
  GameObject& o = object("Car");
  RigidBody& rb = body(o, true);
  start();
  rb.moveRotation(Quat::fromEuler({20, 90, 0}));  // the pitch is not the body's business
  steps(1);
  EXPECT_NEAR(engine::yawOf(o.rotation()), 90, 1e-3);
  // Yaw 90 turns forward from +z to +x. Had the pitch of 20 been taken too, forward would leave
  // the plane by sin 20, about 0.34, far beyond the tolerance.
  expectNear(o.forward(), {1, 0, 0});
}

TEST_F(BodiesTest, WriteBackKeepsHeightAndTilt) {
  GameObject& o = object("Tilted", {0, 3, 0}, Quat::fromEuler({10, 0, 0}));
  RigidBody& rb = body(o, false);
  start();
  rb.setVelocity({1, 0, 0});
  rb.setAngularVelocity(90);  // turns right
  // The body works on the ground plane, so writing its transform back must merge x, z and yaw into
  // the object and leave height 3 and pitch 10 alone. The loose lower bounds on yaw and x prove
  // that there was motion to write back.
  steps(10);
  Vec3 e = o.eulerAngles();
  EXPECT_NEAR(o.position().y, 3, 1e-5);
  EXPECT_NEAR(e.x, 10, 1e-2);
  EXPECT_NEAR(e.z, 0, 1e-2);
  EXPECT_GT(engine::yawOf(o.rotation()), 10);
  EXPECT_GT(o.position().x, 0.1f);
}

TEST_F(BodiesTest, CodeThatMovesTheObjectPlacesTheBody) {
  GameObject& o = object("Ball");
  RigidBody& rb = body(o, false);
  start();
  rb.setVelocity({0, 0, 1});
  steps(1);
  // The new place must reach the body before the next write-back, or the object would jump back
  // towards the origin. The velocity survives: one step at speed 1 along z ends at 10 + kStep.
  o.setPosition({10, 0, 10});
  steps(1);
  expectNear(o.position(), {10, 0, 10 + kStep}, 1e-3f);
}

TEST_F(BodiesTest, SwitchingToKinematicHoldsTheBodyAndBackLetsItRest) {
  GameObject& o = object("Truck");
  RigidBody& rb = body(o, false);
  start();
  rb.setVelocity({5, 0, 0});
  steps(5);
  rb.setKinematic(true);
  Vec3 held = o.position();
  steps(5);
  expectNear(o.position(), held);
  rb.setVelocity({5, 0, 0});  // no effect on a kinematic body
  steps(2);
  expectNear(o.position(), held);
  rb.isKinematic = false;  // the field alone, as scene data or a script may set it
  // The earlier speed of 5 must not return when the body turns dynamic again; it has to start from
  // rest.
  steps(5);
  expectNear(o.position(), held);
  // Standing still would also fit a body that is still kinematic, so a force shows that the change
  // of the field was noticed.
  rb.addForce({100, 0, 0});
  steps(1);
  EXPECT_GT(o.position().x, held.x);
}

TEST_F(BodiesTest, MassSetsHowHardAForcePushes) {
  GameObject& light = object("Light");
  RigidBody& a = body(light, false);
  a.mass = 2;
  GameObject& heavy = object("Heavy", {0, 0, 10});
  RigidBody& b = body(heavy, false);
  b.mass = 50;
  b.linearDamping = 0;
  start();
  a.addForce({100, 0, 0});
  b.addForce({100, 0, 0});
  steps(1);
  // From rest, speed after one step is force / mass * step: 100 / 2 gives an acceleration of 50,
  // while 100 / 50 gives only 2. The objects start 10 apart, so no contact disturbs this.
  EXPECT_NEAR(a.velocity().x, 100.0f / 2 * kStep, 1e-4);
  EXPECT_NEAR(b.velocity().x, 100.0f / 50 * kStep, 1e-4);
}

// Keeps a copy of each collision for reading after the step; the objects it names must still be
// alive then.
class PhysicsContactLog : public engine::Component {
 public:
  std::vector<engine::Collision> hits;
  void onCollisionEnter(const engine::Collision& c) override { hits.push_back(c); }
};
RC_REGISTER_COMPONENT(PhysicsContactLog, [](auto&) {});

TEST_F(BodiesTest, CollisionNamesTheOtherSideItsBodyThePointAndTheClosingSpeed) {
  GameObject& wall = object("Wall", {2, 0, 0});
  wall.addComponent<BoxCollider>();
  auto& wallLog = wall.addComponent<PhysicsContactLog>();
  GameObject& ball = object("Ball");
  RigidBody& rb = body(ball, false);
  auto& ballLog = ball.addComponent<PhysicsContactLog>();
  start();
  rb.setVelocity({40, 0, 0});
  steps(3);
  // One hit on each side, although three steps run. Asserted, because the lines below index the
  // first hit.
  ASSERT_EQ(ballLog.hits.size(), 1u);
  ASSERT_EQ(wallLog.hits.size(), 1u);
  EXPECT_EQ(&ballLog.hits[0].gameObject(), &wall);
  EXPECT_EQ(ballLog.hits[0].rigidBody, nullptr);
  EXPECT_EQ(&wallLog.hits[0].gameObject(), &ball);
  EXPECT_EQ(wallLog.hits[0].rigidBody, &rb);
  // The wall's near face is at 2 - 0.5 = 1.5. Relative velocity is the other side's minus one's
  // own: the ball sees 0 - 40 = -40 and the wall sees 40 - 0 = 40.
  EXPECT_NEAR(ballLog.hits[0].point.x, 1.5f, 0.05f);
  EXPECT_NEAR(ballLog.hits[0].relativeVelocity.x, -40, 1e-3);
  EXPECT_NEAR(wallLog.hits[0].relativeVelocity.x, 40, 1e-3);
}

TEST_F(BodiesTest, SolidWallStopsADynamicBody) {
  object("Wall", {3, 0, 0}).addComponent<BoxCollider>().size = {1, 1, 10};
  GameObject& o = object("Ball");
  RigidBody& rb = body(o, false);
  start();
  for (int i = 0; i < 100; ++i) {
    // Contact takes the speed away, so it is set again before each step to keep the body pressing
    // on the wall.
    rb.setVelocity({8, 0, 0});
    steps(1);
  }
  // The centres can come no closer than two half widths: 3 - 0.5 - 0.5 = 2. The lower bound shows
  // that the body did reach the wall instead of stopping short.
  EXPECT_LT(o.position().x, 2.0f);
  EXPECT_GT(o.position().x, 1.9f);
}

TEST_F(BodiesTest, ColliderOnAChildMovesWithTheBodyAddedLater) {
  GameObject& truck = object("Truck");
  GameObject& cab = truck.addChild({.name = "Cab", .position = {0, 0, 2}});
  cab.addComponent<BoxCollider>();
  GameObject& probe = object("Probe", {0, 0, 7});
  auto& probeCollider = probe.addComponent<CircleCollider>();
  probeCollider.radius = 0.1f;
  start();
  // The body arrives while the scene is running, so the child's existing collider has to be taken
  // over from having no body.
  auto& rb = truck.addComponent<RigidBody>();
  rb.isKinematic = true;
  auto& world = engine_.system<engine::PhysicsWorld>();
  Collider& cabCollider = *cab.getComponent<BoxCollider>();
  EXPECT_EQ(cabCollider.attachedRigidBody(), &rb);
  for (int i = 1; i <= 5; ++i) {
    rb.movePosition({0, 0, static_cast<float>(i)});
    steps(1);
  }
  expectNear(cab.position(), {0, 0, 7});
  // The cab's transform follows its parent in any case; only the overlap shows that its shape came
  // along, from z = 2 to 5 + 2 = 7, where the probe waits.
  EXPECT_TRUE(world.overlaps(cabCollider, probeCollider));
}

// A 16-cornered outline is more than one Box2D polygon holds: it must still cover all of it.
TEST_F(BodiesTest, LargeOutlineIsCoveredWholly) {
  GameObject& pen = object("Pen");
  auto& mesh = pen.addComponent<MeshCollider>();
  mesh.isTrigger = true;
  for (int i = 0; i < 16; ++i) {
    float a = static_cast<float>(i) * 2 * 3.14159265f / 16;
    // The height of 5 has no bearing on the result: the dot at height 0 must still count as
    // inside.
    mesh.outline.push_back({2 * std::cos(a), 5, 2 * std::sin(a)});
  }
  GameObject& dot = object("Dot");
  auto& dotCollider = dot.addComponent<CircleCollider>();
  dotCollider.radius = 0.02f;
  start();
  auto& world = engine_.system<engine::PhysicsWorld>();
  for (int i = 0; i < 32; ++i) {
    // Corners lie at even multiples of 1/32 turn and edge middles at odd ones. The half offset
    // misses both and puts two samples on each edge.
    float a = (static_cast<float>(i) + 0.5f) * 2 * 3.14159265f / 32;
    Vec3 dir{std::cos(a), 0, std::sin(a)};
    // The edges come as near as 2 * cos(11.25 degrees) = 1.96, so a dot reaching 1.82 is inside,
    // and one starting at 2.08 is beyond the corners at 2. No step runs between move and query, so
    // overlaps must see the new position at once.
    dot.setPosition(dir * 1.8f);
    EXPECT_TRUE(world.overlaps(mesh, dotCollider)) << "inside, direction " << i;
    dot.setPosition(dir * 2.1f);
    EXPECT_FALSE(world.overlaps(mesh, dotCollider)) << "outside, direction " << i;
  }
}

TEST_F(BodiesTest, MeshFileGivesTheOutlineAndAnUnreadableOneFallsBackToTheBox) {
  std::filesystem::path root = std::filesystem::temp_directory_path() / "rc_physics_mesh";
  std::filesystem::create_directories(root / "assets" / "meshes");
  {
    // The inner scope closes the stream, so the file is completely written before the engine reads
    // it.
    std::ofstream obj(root / "assets" / "meshes" / "wide.obj");
    obj << "# a flat plate 6 wide\nv -3 0 -0.5\nv 3 0 -0.5\nv 3 0 0.5\nv -3 0 0.5\nf 1 2 3 4\n";
  }
  engine_.environment().root = root;
  engine::LogCapture log(engine_.log());
  GameObject& plate = object("Plate");
  auto& fromFile = plate.addComponent<MeshCollider>();
  fromFile.mesh.path = "meshes/wide.obj";
  GameObject& broken = object("Broken");
  auto& missing = broken.addComponent<MeshCollider>();
  missing.mesh.path = "meshes/none.obj";
  missing.size = {4, 1, 4};
  GameObject& outside = object("Outside");
  auto& escaping = outside.addComponent<MeshCollider>();
  escaping.mesh.path = "../assets/meshes/wide.obj";  // exists, but by a way out of assets/
  escaping.size = {1, 1, 1};
  GameObject& dot = object("Dot", {2.5f, 0, 0});
  auto& dotCollider = dot.addComponent<CircleCollider>();
  dotCollider.radius = 0.05f;
  start();
  auto& world = engine_.system<engine::PhysicsWorld>();
  EXPECT_TRUE(world.overlaps(fromFile, dotCollider));
  // The plate ends at z = 0.5 and misses the dot, while the 4 x 4 box reaches 2 along both axes
  // and covers it.
  dot.setPosition({1.5f, 0, 1.5f});
  EXPECT_FALSE(world.overlaps(fromFile, dotCollider));
  EXPECT_TRUE(world.overlaps(missing, dotCollider));    // the 4 x 4 box stands in
  EXPECT_FALSE(world.overlaps(escaping, dotCollider));  // its 1 x 1 box, not the plate
  // One error for each refused mesh, in the order the objects were made, and none for the readable
  // file.
  ASSERT_EQ(log.errors().size(), 2u);
  EXPECT_NE(log.errors()[0].find("/Broken"), std::string::npos) << log.errors()[0];
  EXPECT_NE(log.errors()[0].find("none.obj"), std::string::npos) << log.errors()[0];
  EXPECT_NE(log.errors()[1].find("/Outside"), std::string::npos) << log.errors()[1];
  EXPECT_NE(log.errors()[1].find("inside assets/"), std::string::npos) << log.errors()[1];
  std::filesystem::remove_all(root);
}

TEST_F(BodiesTest, ShapeWithoutAreaIsAnErrorAndTakesNoPart) {
  engine::LogCapture log(engine_.log());
  GameObject& flat = object("Flat");
  // Only width and depth make the area on the ground plane: 0 * 3 is none, whatever the height.
  flat.addComponent<BoxCollider>().size = {0, 1, 3};
  flat.getComponent<BoxCollider>()->isTrigger = true;
  GameObject& mover = object("Mover");
  body(mover, true);
  start();
  steps(2);
  // Still a single error after the start and two steps, so it is not repeated each step.
  ASSERT_EQ(log.errors().size(), 1u);
  EXPECT_NE(log.errors()[0].find("BoxCollider on /Flat"), std::string::npos) << log.errors()[0];
}

// ---------------------------------------------------------------------------------------------
// Determinism: the same scripted run, twice, gives the same reports and the same end state,
// whatever the addresses the objects land at.

std::vector<std::string>* gLog = nullptr;

// Appends each report to gLog as it arrives, so the order of calls becomes part of what is
// compared. It writes names, since addresses differ between runs. With gLog null, reports are
// dropped.
class PhysicsTally : public engine::Component {
 public:
  void note(const char* what, const GameObject& other) {
    if (gLog) gLog->push_back(std::string(what) + " " + gameObject().name() + "<" + other.name());
  }
  void onTriggerEnter(Collider& o) override { note("enter", o.gameObject()); }
  void onTriggerExit(Collider& o) override { note("exit", o.gameObject()); }
  void onCollisionEnter(const engine::Collision& c) override { note("hit", c.gameObject()); }
};
RC_REGISTER_COMPONENT(PhysicsTally, [](auto&) {});

std::vector<std::string> scriptedRun(size_t padding) {
  // Allocations of varying size first, so that the second run's objects sit elsewhere.
  std::vector<std::unique_ptr<char[]>> pad;
  // The blocks are held until the function returns, so their memory stays taken while the engine
  // allocates. With padding 97 they grow from 64 to 2368 bytes.
  for (size_t i = 0; i < padding; ++i)
    pad.push_back(std::make_unique<char[]>(64 + i * 24));
  std::vector<std::string> log;
  // Set before the engine exists and cleared after the inner block has destroyed it, so handlers
  // never write to a log that is gone.
  gLog = &log;
  {
    Engine e;
    auto s = std::make_unique<Scene>("Determinism");
    auto wall = [&](const char* name, Vec3 at, Vec3 size) {
      GameObject& o = s->createObject({.name = name, .position = at});
      o.addComponent<BoxCollider>().size = size;
      o.addComponent<PhysicsTally>();
    };
    // The walls form a closed pen with inner faces at 9.5. Each is 22 long and so reaches 11, past
    // the neighbours' outer faces at 10.5, leaving no gap in the corners.
    wall("North", {0, 0, 10}, {22, 1, 1});
    wall("South", {0, 0, -10}, {22, 1, 1});
    wall("East", {10, 0, 0}, {1, 1, 22});
    wall("West", {-10, 0, 0}, {1, 1, 22});
    // Zones are centred at x = -6, -3.5, -1, 1.5, 4 and 6.5. Being 1.5 wide, they leave gaps of 1,
    // so a ball crossing the pen leaves one before it enters the next.
    for (int i = 0; i < 6; ++i) {
      GameObject& v = s->createObject({.name = "Zone" + std::to_string(i),
                                       .position = {-6.0f + 2.5f * static_cast<float>(i), 0, 0}});
      auto& c = v.addComponent<BoxCollider>();
      c.isTrigger = true;
      c.size = {1.5f, 1, 12};
      v.addComponent<PhysicsTally>();
    }
    std::vector<RigidBody*> balls;
    for (int i = 0; i < 5; ++i) {
      GameObject& b =
          s->createObject({.name = "Ball" + std::to_string(i),
                           .position = {-7.0f + 3.0f * static_cast<float>(i), 0, 1.0f * i - 2}});
      b.addComponent<CircleCollider>().radius = 0.4f;
      b.addComponent<PhysicsTally>();
      balls.push_back(&b.addComponent<RigidBody>());
    }
    e.runScene(std::move(s));
    // Speeds along x run from 6 down to -4, so the balls on the left and right head towards each
    // other.
    for (size_t i = 0; i < balls.size(); ++i)
      balls[i]->setVelocity({6.0f - 2.5f * static_cast<float>(i), 0, 3.0f + static_cast<float>(i)});
    for (int i = 0; i < 300; ++i)
      e.step(1.0 / 60);
    for (RigidBody* b : balls) {
      Vec3 p = b->gameObject().position();
      char buf[96];
      // End positions reveal a drift that changed no report. They are compared as text, to six
      // decimals.
      std::snprintf(buf, sizeof buf, "%s at %.6f %.6f", b->gameObject().name().c_str(), p.x, p.z);
      log.push_back(buf);
    }
  }
  gLog = nullptr;
  return log;
}

TEST(PhysicsDeterminism, SameRunSameReportsInTheSameOrder) {
  std::vector<std::string> first = scriptedRun(0);
  std::vector<std::string> second = scriptedRun(97);
  // Two empty logs would be equal too. Five of the lines are end positions, so more than 25 must
  // be reports.
  EXPECT_GT(first.size(), 30u);  // the balls did cross zones and hit walls and each other
  EXPECT_EQ(first, second);
}

}  // namespace
