// Trigger and collision reports: which components hear what, in which order, and what
// happens when a report handler switches things off.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/core/registry.h"
#include "platform/engine/engine.h"
#include "platform/physics/physics.h"

namespace {

using engine::BoxCollider;
using engine::Collider;
using engine::Collision;
using engine::Engine;
using engine::GameObject;
using engine::RigidBody;
using engine::Scene;
using engine::Vec3;

std::vector<std::string>* gReports = nullptr;

/// Writes "what Self<Other" for every report it hears; a test may hang an action on one.
class PhysicsProbe : public engine::Component {
 public:
  std::string label = "?";
  std::function<void(PhysicsProbe&, const std::string& what, GameObject& other)> action;

  void note(const std::string& what, GameObject& other) {
    if (gReports) gReports->push_back(what + " " + label + "<" + other.name());
    if (action) action(*this, what, other);
  }
  void onTriggerEnter(Collider& other) override { note("enter", other.gameObject()); }
  void onTriggerStay(Collider& other) override { note("stay", other.gameObject()); }
  void onTriggerExit(Collider& other) override { note("exit", other.gameObject()); }
  void onCollisionEnter(const Collision& c) override { note("collide", c.gameObject()); }
};
RC_REGISTER_COMPONENT(PhysicsProbe, [](auto& k) { k.field("label", &PhysicsProbe::label); });

// Classes that handle only some reports: a report reaches a component only when its class
// has a handler for it, whether inherited or kept private.
class PhysicsEnterHandler : public engine::Component {
 public:
  void onTriggerEnter(Collider& other) override {
    if (gReports) gReports->push_back("inherited-enter <" + other.gameObject().name());
  }
};
class PhysicsInheritsEnter : public PhysicsEnterHandler {};
RC_REGISTER_COMPONENT(PhysicsInheritsEnter, [](auto&) {});

class PhysicsPrivateExit : public engine::Component {
 private:
  void onTriggerExit(Collider& other) override {
    if (gReports) gReports->push_back("private-exit <" + other.gameObject().name());
  }
};
RC_REGISTER_COMPONENT(PhysicsPrivateExit, [](auto&) {});

/// A tiny world: a scene of boxes, stepped one fixed step at a time.
class PhysicsScene {
 public:
  PhysicsScene() : scene_(std::make_unique<Scene>("PhysicsTest")) { gReports = &reports_; }
  ~PhysicsScene() { gReports = nullptr; }

  /// A new top-level object with no component.
  GameObject& object(std::string name, Vec3 at) {
    return scene_->createObject({.name = std::move(name), .position = at});
  }
  /// A box collider on a new top-level object, with a probe named after the object.
  GameObject& box(std::string name, Vec3 at, bool trigger, Vec3 size = {1, 1, 1}) {
    GameObject& o = scene_->createObject({.name = name, .position = at});
    auto& c = o.addComponent<BoxCollider>();
    c.isTrigger = trigger;
    c.size = size;
    o.addComponent<PhysicsProbe>().label = std::move(name);
    return o;
  }
  enum class Body { Kinematic, Dynamic };
  GameObject& body(std::string name, Vec3 at, Body kind, bool trigger = false) {
    GameObject& o = box(std::move(name), at, trigger);
    auto& rb = o.addComponent<RigidBody>();
    rb.isKinematic = kind == Body::Kinematic;
    return o;
  }
  void start() { engine_.runScene(std::move(scene_)); }
  /// One frame holding exactly one fixed step; returns its reports.
  std::vector<std::string> step() {
    engine_.step(engine::Time::kFixedStep);
    return std::exchange(reports_, {});
  }
  Engine& engine() { return engine_; }
  GameObject& find(const std::string& path) { return *engine_.scene().findPath(path); }

 private:
  Engine engine_;
  std::unique_ptr<Scene> scene_;
  std::vector<std::string> reports_;
};

using Reports = std::vector<std::string>;
using B = PhysicsScene::Body;

struct ReportCase {
  const char* name;
  std::function<void(PhysicsScene&)> build;
  /// Run before each step; `i` counts from 0.
  std::function<void(PhysicsScene&, int i)> beforeStep;
  std::vector<Reports> expected;  // one list a step
};

void moveTo(PhysicsScene& w, const char* path, Vec3 p) {
  w.find(path).setPosition(p);
}

// Walks "Mover" from outside (-3) into the volume at the origin and out again (+3).
void throughVolume(PhysicsScene& w, int i) {
  const float xs[] = {-3, 0, 0, 3, 3};
  moveTo(w, "/Mover", {xs[i], 0, 0});
}

const ReportCase kCases[] = {
    {"KinematicBodyThroughStaticTrigger",
     [](PhysicsScene& w) {
       w.box("Volume", {}, true, {2, 1, 2});
       w.body("Mover", {-3, 0, 0}, B::Kinematic);
     },
     throughVolume,
     {{},
      {"enter Volume<Mover", "enter Mover<Volume", "stay Volume<Mover", "stay Mover<Volume"},
      {"stay Volume<Mover", "stay Mover<Volume"},
      {"exit Volume<Mover", "exit Mover<Volume"},
      {}}},
    {"HandlersOfSomeReportsHearJustThose",
     [](PhysicsScene& w) {
       GameObject& volume = w.box("Volume", {}, true, {2, 1, 2});
       volume.addComponent<PhysicsInheritsEnter>();
       volume.addComponent<PhysicsPrivateExit>();
       w.body("Mover", {-3, 0, 0}, B::Kinematic);
     },
     throughVolume,
     {{},
      {"enter Volume<Mover", "inherited-enter <Mover", "enter Mover<Volume", "stay Volume<Mover",
       "stay Mover<Volume"},
      {"stay Volume<Mover", "stay Mover<Volume"},
      {"exit Volume<Mover", "private-exit <Mover", "exit Mover<Volume"},
      {}}},
    {"DynamicBodyThroughStaticTrigger",
     [](PhysicsScene& w) {
       w.box("Volume", {}, true, {2, 1, 2});
       w.body("Mover", {-3, 0, 0}, B::Dynamic);
     },
     throughVolume,
     {{},
      {"enter Volume<Mover", "enter Mover<Volume", "stay Volume<Mover", "stay Mover<Volume"},
      {"stay Volume<Mover", "stay Mover<Volume"},
      {"exit Volume<Mover", "exit Mover<Volume"},
      {}}},
    {"KinematicTriggerThroughStaticTrigger",
     [](PhysicsScene& w) {
       w.box("Volume", {}, true, {2, 1, 2});
       w.body("Mover", {-3, 0, 0}, B::Kinematic, /*trigger=*/true);
     },
     throughVolume,
     {{},
      {"enter Volume<Mover", "enter Mover<Volume", "stay Volume<Mover", "stay Mover<Volume"},
      {"stay Volume<Mover", "stay Mover<Volume"},
      {"exit Volume<Mover", "exit Mover<Volume"},
      {}}},
    {"KinematicTriggerOverKinematicSolid",
     [](PhysicsScene& w) {
       w.body("Volume", {}, B::Kinematic, /*trigger=*/true);
       w.body("Mover", {-3, 0, 0}, B::Kinematic);
     },
     throughVolume,
     {{},
      {"enter Volume<Mover", "enter Mover<Volume", "stay Volume<Mover", "stay Mover<Volume"},
      {"stay Volume<Mover", "stay Mover<Volume"},
      {"exit Volume<Mover", "exit Mover<Volume"},
      {}}},
    {"KinematicSolidThroughKinematicTriggerMadeLater",
     [](PhysicsScene& w) {
       w.body("Mover", {-3, 0, 0}, B::Kinematic);
       w.body("Volume", {}, B::Kinematic, /*trigger=*/true);
     },
     throughVolume,
     {{},
      {"enter Mover<Volume", "enter Volume<Mover", "stay Mover<Volume", "stay Volume<Mover"},
      {"stay Mover<Volume", "stay Volume<Mover"},
      {"exit Mover<Volume", "exit Volume<Mover"},
      {}}},
    {"BodyCreepingUpOnAVolumeEntersOnTheStepItArrives",
     [](PhysicsScene& w) {
       w.box("Volume", {}, true, {2, 1, 2});
       w.body("Mover", {-2.2f, 0, 0}, B::Kinematic);
     },
     [](PhysicsScene& w, int i) {
       const float xs[] = {-2.2f, -1.9f, -1.6f, -1.4f, -1.6f, -1.9f};
       moveTo(w, "/Mover", {xs[i], 0, 0});
     },
     {{},
      {},
      {},
      {"enter Volume<Mover", "enter Mover<Volume", "stay Volume<Mover", "stay Mover<Volume"},
      {"exit Volume<Mover", "exit Mover<Volume"},
      {}}},
    {"TurnedBodyBesideAVolumesCornerEntersOnlyWhenItTouches",
     // A box turned by 45 degrees whose bounds reach into the volume's corner well before the
     // box itself does.
     [](PhysicsScene& w) {
       w.box("Volume", {}, true, {2, 1, 2});
       w.body("Mover", {3, 0, 3}, B::Kinematic).setRotation(engine::Quat::fromYaw(45));
     },
     [](PhysicsScene& w, int i) {
       const float xs[] = {3, 1.55f, 1.3f, 1.55f, 3};
       moveTo(w, "/Mover", {xs[i], 0, xs[i]});
     },
     {{},
      {},
      {"enter Volume<Mover", "enter Mover<Volume", "stay Volume<Mover", "stay Mover<Volume"},
      {"exit Volume<Mover", "exit Mover<Volume"},
      {}}},
    {"TwoStaticCollidersReportNothing",
     [](PhysicsScene& w) {
       w.box("Volume", {}, true, {2, 1, 2});
       w.box("Mover", {-3, 0, 0}, false);
     },
     throughVolume,
     {{}, {}, {}, {}, {}}},
    {"DisabledColliderReportsNothing",
     [](PhysicsScene& w) {
       w.box("Volume", {}, true, {2, 1, 2}).getComponent<BoxCollider>()->setEnabled(false);
       w.body("Mover", {-3, 0, 0}, B::Kinematic);
     },
     throughVolume,
     {{}, {}, {}, {}, {}}},
    {"InactiveObjectReportsNothing",
     [](PhysicsScene& w) {
       w.box("Volume", {}, true, {2, 1, 2});
       w.body("Mover", {-3, 0, 0}, B::Kinematic).setActive(false);
     },
     throughVolume,
     {{}, {}, {}, {}, {}}},
    {"OrderIsByCreationNotByWhenEnabled",
     [](PhysicsScene& w) {
       w.box("Volume", {}, true, {2, 1, 2}).getComponent<BoxCollider>()->setEnabled(false);
       w.body("Mover", {}, B::Kinematic);
     },
     [](PhysicsScene& w, int i) {
       if (i == 0) w.find("/Volume").getComponent<BoxCollider>()->setEnabled(true);
     },
     {{"enter Volume<Mover", "enter Mover<Volume", "stay Volume<Mover", "stay Mover<Volume"}}},
    {"DisabledComponentsStillHear",
     [](PhysicsScene& w) {
       w.box("Volume", {}, true, {2, 1, 2}).getComponent<PhysicsProbe>()->setEnabled(false);
       w.body("Mover", {0, 0, 0}, B::Kinematic);
     },
     nullptr,
     {{"enter Volume<Mover", "enter Mover<Volume", "stay Volume<Mover", "stay Mover<Volume"}}},
    {"VolumeDeactivatedWhileInsideSendsExitToTheBody",
     [](PhysicsScene& w) {
       w.box("Volume", {}, true, {2, 1, 2});
       w.body("Mover", {}, B::Kinematic);
     },
     [](PhysicsScene& w, int i) {
       if (i == 1) w.find("/Volume").setActive(false);
     },
     {{"enter Volume<Mover", "enter Mover<Volume", "stay Volume<Mover", "stay Mover<Volume"},
      {"exit Mover<Volume"},
      {}}},
    {"BodyDisabledWhileInsideSendsExitToTheVolume",
     [](PhysicsScene& w) {
       w.box("Volume", {}, true, {2, 1, 2});
       w.body("Mover", {}, B::Dynamic);
     },
     [](PhysicsScene& w, int i) {
       if (i == 1) w.find("/Mover").getComponent<BoxCollider>()->setEnabled(false);
     },
     {{"enter Volume<Mover", "enter Mover<Volume", "stay Volume<Mover", "stay Mover<Volume"},
      {"exit Volume<Mover"},
      {}}},
    {"VolumeDestroyedWhileInsideSendsExitToTheBody",
     [](PhysicsScene& w) {
       w.box("Volume", {}, true, {2, 1, 2});
       w.body("Mover", {}, B::Kinematic);
     },
     [](PhysicsScene& w, int i) {
       if (i == 1) w.find("/Volume").destroy();
     },
     {{"enter Volume<Mover", "enter Mover<Volume", "stay Volume<Mover", "stay Mover<Volume"},
      {"exit Mover<Volume"},
      {}}},
    {"VolumeThatDestroysItselfInAReportHearsNoMore",
     [](PhysicsScene& w) {
       GameObject& v = w.box("Volume", {}, true, {2, 1, 2});
       v.getComponent<PhysicsProbe>()->action = [](PhysicsProbe& p, const std::string& what,
                                                   GameObject&) {
         if (what == "stay") p.gameObject().destroy();
       };
       GameObject& mover = w.body("Mover", {}, B::Kinematic);
       // A second collider of the mover, on a child, is a second stay the volume must not get.
       GameObject& part = mover.addChild({.name = "Part", .position = {0.2f, 0, 0}});
       part.addComponent<BoxCollider>();
     },
     nullptr,
     {{"enter Volume<Mover", "enter Mover<Volume", "enter Volume<Part", "enter Mover<Volume",
       "stay Volume<Mover", "exit Mover<Volume", "exit Mover<Volume"},
      {}}},
    {"MoverDeactivatedByTheVolumeGetsNoStay",
     [](PhysicsScene& w) {
       GameObject& v = w.box("Volume", {}, true, {2, 1, 2});
       v.getComponent<PhysicsProbe>()->action = [](PhysicsProbe&, const std::string& what,
                                                   GameObject& other) {
         if (what == "enter") other.setActive(false);
       };
       w.body("Mover", {}, B::Kinematic);
     },
     nullptr,
     {{"enter Volume<Mover", "exit Volume<Mover"}, {}}},
    {"ColliderOnAChildReportsToChildAndBodyObject",
     [](PhysicsScene& w) {
       w.box("Volume", {}, true, {2, 1, 2});
       GameObject& truck = w.body("Truck", {-3, 0, 0}, B::Kinematic);
       truck.getComponent<BoxCollider>()->setEnabled(false);
       GameObject& part = truck.addChild({.name = "Cab"});
       part.addComponent<BoxCollider>();
       part.addComponent<PhysicsProbe>().label = "Cab";
     },
     [](PhysicsScene& w, int i) {
       moveTo(w, "/Truck", {i == 0 ? -3.0f : 0.0f, 0, 0});
     },
     {{},
      {"enter Volume<Cab", "enter Cab<Volume", "enter Truck<Volume", "stay Volume<Cab",
       "stay Cab<Volume", "stay Truck<Volume"}}},
    {"EachColliderOfAnotherObjectStaysOnce",
     [](PhysicsScene& w) {
       w.box("Volume", {}, true, {4, 1, 4});
       GameObject& truck = w.body("Truck", {}, B::Kinematic);
       truck.addChild({.name = "Trailer", .position = {1, 0, 0}}).addComponent<BoxCollider>();
     },
     [](PhysicsScene&, int) {},
     {{"enter Volume<Truck", "enter Truck<Volume", "enter Volume<Trailer", "enter Truck<Volume",
       "stay Volume<Truck", "stay Truck<Volume", "stay Volume<Trailer", "stay Truck<Volume"},
      {"stay Volume<Truck", "stay Truck<Volume", "stay Volume<Trailer", "stay Truck<Volume"}}},
    {"CollidersOfOneBodyIgnoreEachOther",
     [](PhysicsScene& w) {
       GameObject& truck = w.body("Truck", {}, B::Dynamic);
       truck.addChild({.name = "Sensor"}).addComponent<BoxCollider>().isTrigger = true;
     },
     nullptr,
     {{}, {}}},
    {"DynamicHitsStaticWallOnce",
     [](PhysicsScene& w) {
       w.box("Wall", {2, 0, 0}, false);
       w.body("Ball", {}, B::Dynamic);
     },
     [](PhysicsScene& w, int i) {
       if (i == 0) w.find("/Ball").getComponent<RigidBody>()->setVelocity({40, 0, 0});
     },
     {{}, {"collide Wall<Ball", "collide Ball<Wall"}, {}, {}}},
    {"TriggerCarriedByItsStaticParentsMovingAndTurning",
     [](PhysicsScene& w) {
       GameObject& arm = w.object("Arm", {});
       arm.setParent(&w.object("Stand", {}));
       w.box("Volume", {0, 0, 3}, true, {2, 1, 2}).setParent(&arm);
       w.body("Sitter", {6, 0, 0}, B::Kinematic);
     },
     [](PhysicsScene& w, int i) {
       if (i == 1) moveTo(w, "/Stand", {6, 0, -3});  // the volume lands on the sitter
       if (i == 3) w.find("/Stand").setLocalRotation(engine::Quat::fromYaw(90));  // and off
     },
     {{},
      {"enter Volume<Sitter", "enter Sitter<Volume", "stay Volume<Sitter", "stay Sitter<Volume"},
      {"stay Volume<Sitter", "stay Sitter<Volume"},
      {"exit Volume<Sitter", "exit Sitter<Volume"},
      {}}},
    {"KinematicAgainstStaticSolidDoesNotCollide",
     [](PhysicsScene& w) {
       w.box("Wall", {}, false, {2, 1, 2});
       w.body("Mover", {-3, 0, 0}, B::Kinematic);
     },
     throughVolume,
     {{}, {}, {}, {}, {}}},
};

void PrintTo(const ReportCase& c, std::ostream* out) {
  *out << c.name;
}

class ReportTable : public ::testing::TestWithParam<ReportCase> {};

TEST_P(ReportTable, ExactSequenceOfReports) {
  const ReportCase& c = GetParam();
  PhysicsScene w;
  c.build(w);
  w.start();
  for (size_t i = 0; i < c.expected.size(); ++i) {
    if (c.beforeStep) c.beforeStep(w, static_cast<int>(i));
    EXPECT_EQ(w.step(), c.expected[i]) << "step " << i;
  }
}

TEST(PhysicsSceneChange, PairsInsideEndSilentlyWithTheScene) {
  PhysicsScene w;
  w.box("Volume", {}, true, {2, 1, 2});
  w.body("Mover", {}, B::Kinematic);
  w.start();
  ASSERT_FALSE(w.step().empty());
  auto next = std::make_unique<Scene>("Next");
  next->createObject({.name = "Other"});
  w.engine().runScene(std::move(next));
  EXPECT_TRUE(w.step().empty());
  EXPECT_TRUE(w.step().empty());
}

// The world decides most trigger overlaps by a quick test of its own and leaves only the
// near-touching ones to the exact one: over many turned boxes of many sizes, placed all
// around a volume and mostly close to touching it, a report of entering must come exactly
// when the exact test says the two overlap.
TEST(PhysicsOverlapAgreement, EnteringMatchesTheExactTestForTurnedBoxesNearAVolume) {
  std::mt19937 random(20261224);
  auto uniform = [&](float lo, float hi) {
    return lo + (hi - lo) * static_cast<float>(random() - random.min()) /
                    static_cast<float>(random.max() - random.min());
  };
  int entered = 0, apart = 0;
  for (int trial = 0; trial < 300; ++trial) {
    const Vec3 volumeSize{uniform(0.5f, 5), 1, uniform(0.5f, 5)};
    const Vec3 moverSize{uniform(0.5f, 5), 1, uniform(0.5f, 5)};
    const float reach =
        0.5f * (std::hypot(volumeSize.x, volumeSize.z) + std::hypot(moverSize.x, moverSize.z));
    const float heading = uniform(0, 6.2831853f), distance = uniform(0, 1.1f * reach);
    PhysicsScene w;
    GameObject& volume = w.box("Volume", {}, true, volumeSize);
    volume.setRotation(engine::Quat::fromYaw(uniform(0, 360)));
    GameObject& mover = w.body(
        "Mover", {distance * std::cos(heading), 0, distance * std::sin(heading)}, B::Kinematic);
    mover.getComponent<BoxCollider>()->size = moverSize;
    mover.setRotation(engine::Quat::fromYaw(uniform(0, 360)));
    w.start();
    const Reports reports = w.step();
    const bool reported =
        std::find(reports.begin(), reports.end(), "enter Volume<Mover") != reports.end();
    const bool overlapping = w.engine().system<engine::PhysicsWorld>().overlaps(
        *volume.getComponent<BoxCollider>(), *mover.getComponent<BoxCollider>());
    EXPECT_EQ(reported, overlapping)
        << "trial " << trial << " at distance " << distance << " of reach " << reach;
    (overlapping ? entered : apart) += 1;
  }
  // Both outcomes are well represented, so the agreement means something.
  EXPECT_GT(entered, 60);
  EXPECT_GT(apart, 60);
}

INSTANTIATE_TEST_SUITE_P(Physics, ReportTable, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace

// The world keeps a static solid out of the simulation until a body comes near it. However
// a body arrives (fast from afar, fast from close by, speeding up beside it, put down beside
// it) or however the solid arrives (made next to a body in play), the two must meet the way
// they would have if the solid had been there all along: a collision, and a body driven at
// a thin wall stopping at its face.
TEST(PhysicsStaticSolids, ABodyMeetsAWallWhereverEitherComesFrom) {
  struct Case {
    const char* name;
    float startX;
    float speed;  // towards the wall, set every step from `speedFrom` on
    int speedFrom = 0;
    int placeAt = -1;      // the step before which the body is put beside the wall
    int buildAt = -1;      // the step before which the wall is made (at the start otherwise)
    bool trigger = false;  // the body's box is a trigger: it hears the wall come in
  };
  const Case cases[] = {
      {"FastFromAfar", -40, 95},
      {"FastFromNearby", -3, 95},
      {"SpeedsUpBesideIt", -2.1f, 95, 3},
      {"PutDownBeside", -40, 0, 0, 3},
      {"WallMadeBesideItInPlay", -0.55f, 0, 0, -1, 3},
      {"TriggerPutDownOverIt", -40, 0, 0, 3, -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsScene w;
    auto makeSolid = [&](Scene& scene, const char* name, Vec3 at) {
      GameObject& solid = scene.createObject({.name = name, .position = at});
      solid.addComponent<BoxCollider>().size = {0.2f, 1, 10};
      solid.addComponent<PhysicsProbe>().label = name;
    };
    GameObject& mover = w.body("Mover", {c.startX, 0, 0}, B::Dynamic, c.trigger);
    // A rock far away that no body comes near, so that the world always has solids waiting.
    makeSolid(*mover.scene(), "Rock", {1000, 0, 0});
    if (c.buildAt < 0) makeSolid(*mover.scene(), "Wall", {});
    w.start();
    const std::string heard = c.trigger ? "enter Wall<Mover" : "collide Wall<Mover";
    bool met = false;
    float farthest = -1e9f;
    for (int i = 0; i < 40 && !met; ++i) {
      if (i == c.buildAt) makeSolid(w.engine().scene(), "Wall", {});
      if (i == c.placeAt) w.find("/Mover").setPosition({-0.55f, 0, 0});
      RigidBody& body = *w.find("/Mover").getComponent<RigidBody>();
      if (c.speed > 0 && i >= c.speedFrom) body.setVelocity({c.speed, 0, 0});
      const Reports reports = w.step();
      met = std::find(reports.begin(), reports.end(), heard) != reports.end();
      farthest = std::max(farthest, w.find("/Mover").position().x);
    }
    EXPECT_TRUE(met) << "never heard \"" << heard << "\"";
    // A body driven at the wall stops at its face (0.6 from its middle, less Box2D's skin).
    if (c.speed > 0) {
      EXPECT_LT(farthest, -0.55f) << "the body went into the wall";
    }
  }
}
