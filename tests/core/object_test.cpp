// Scene objects: re-parenting, copies of object trees, finding by name, destruction, handles.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/registry.h"
#include "platform/engine/engine.h"

namespace {

using engine::Engine;
using engine::GameObject;
using engine::ObjectRef;
using engine::Quat;
using engine::Ref;
using engine::Scene;
using engine::Vec3;

// Runs scene objects through a real Engine: moving them between parents, cloning trees, finding
// active objects by name, destroying them and using handles. Placements that went through a
// conversion between world and local space are compared with a tolerance, because that arithmetic
// rounds; the test of kept placements compares exactly instead. Probe components record what they
// see in their steps, and handles tell whether something still exists. A destroy takes effect at
// the end of a frame, so the tests call destroy, then step the engine, then check.
void expectNear(Vec3 a, Vec3 b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}
// Compares the angle between the two rotations, not their components, because a quaternion and its
// negation describe the same turn.
void expectSameRotation(Quat a, Quat b, const char* what) {
  EXPECT_LT(engine::angleBetween(a, b), 0.01f) << what;
}

// ---- re-parenting ---------------------------------------------------------------------------

class CorePlacementProbe : public engine::Component {
 public:
  // One world position for each onEnable, so the size also tells how often the component was
  // enabled.
  std::vector<Vec3> enabledAt;
  void onEnable() override { enabledAt.push_back(gameObject().position()); }
};
RC_REGISTER_COMPONENT(CorePlacementProbe, [](auto&) {});

class ReparentTest : public ::testing::Test {
 protected:
  // /P (at 10,0,0, turned 90) > /P/Q (at 0,0,4, pitched 30 and rolled 20) > /P/Q/Obj;
  // /R (at -3,2,1, turned -45); /Off (inactive).
  ReparentTest() {
    auto s = std::make_unique<Scene>("Test");
    p = &s->createObject({.name = "P", .position = {10, 0, 0}, .rotation = Quat::fromYaw(90)});
    q = &p->addChild(
        {.name = "Q", .position = {0, 0, 4}, .rotation = Quat::fromEuler({30, 0, 20})});
    obj = &q->addChild(
        {.name = "Obj", .position = {1, 2, 3}, .rotation = Quat::fromEuler({0, 15, 0})});
    r = &s->createObject({.name = "R", .position = {-3, 2, 1}, .rotation = Quat::fromYaw(-45)});
    off = &s->createObject({.name = "Off", .active = false, .position = {0, 5, 0}});
    eng.runScene(std::move(s));
  }
  Engine eng;
  // Borrowed pointers. The engine takes over the scene in runScene, and the objects stay at the
  // same addresses for as long as they exist.
  GameObject *p, *q, *obj, *r, *off;
};

TEST_F(ReparentTest, WorldPositionAndRotationStayWhereverTheObjectGoes) {
  struct Move {
    const char* name;
    GameObject* to;  // nullptr: the top of the scene
  };
  // The moves form a chain: each starts where the one before left the object, so their order is
  // part of the test.
  const Move moves[] = {
      {"nested rotated parents to another rotated parent", r},
      {"to the top of the scene", nullptr},
      {"from the top under nested rotated parents", q},
      {"to the outer parent", p},
      {"under an inactive parent", off},
      {"back under the nested parents", q},
  };
  for (const Move& m : moves) {
    // Read before the move, as the values to be kept. Errors can't add up over the chain, since
    // each move is checked against the placement just before it.
    const Vec3 position = obj->position();
    const Quat rotation = obj->rotation();
    obj->setParent(m.to);
    EXPECT_EQ(obj->parent(), m.to) << m.name;
    expectNear(obj->position(), position, m.name);
    expectSameRotation(obj->rotation(), rotation, m.name);
  }
  // The last move returned the object to Q, so its path is the one it had at the start.
  EXPECT_EQ(obj->path(), "/P/Q/Obj");
}

TEST_F(ReparentTest, LocalPlacementIsRelativeToTheNewParent) {
  // P stands at (10, 0, 0) turned 90 degrees right: its forward is the world's +X.
  GameObject& free = eng.scene().createObject(
      {.name = "Free", .position = {10, 0, 5}, .rotation = Quat::fromYaw(90)});
  free.setParent(p);
  // The offset from P is (0, 0, 5) in the world. P's right points along the world's -Z, so the
  // offset is -5 on P's x axis and 0 on the other two.
  expectNear(free.localPosition(), {-5, 0, 0}, "5 to the world's +Z is 5 to P's left");
  expectSameRotation(free.localRotation(), Quat{}, "same heading as P");
  expectNear(free.forward(), {1, 0, 0}, "still facing the world's +X");
}

TEST_F(ReparentTest, MovingChangesActivityAndOnEnableSeesTheWorldPlacement) {
  // Off stands unturned at (0, 5, 0), so the local (1, 0, 0) puts this object at (1, 5, 0) in the
  // world. Both enables below must see that position.
  GameObject& hidden = off->addChild({.name = "Hidden", .position = {1, 0, 0}});
  auto& probe = hidden.addComponent<CorePlacementProbe>();
  EXPECT_FALSE(hidden.activeInHierarchy());
  // Leaving the inactive parent for an active one enables the probe. The world placement must be
  // settled before onEnable runs, or the probe would record a wrong position.
  hidden.setParent(r);
  ASSERT_TRUE(hidden.activeInHierarchy());
  ASSERT_EQ(probe.enabledAt.size(), 1u);
  expectNear(probe.enabledAt[0], {1, 5, 0}, "position seen by onEnable under R");
  // This goes from one active place to another and must not enable the probe again. The count of 2
  // below holds only if the one further enable comes from leaving Off.
  hidden.setParent(nullptr);
  hidden.setParent(off);
  EXPECT_FALSE(hidden.activeInHierarchy());
  hidden.setParent(nullptr);
  ASSERT_EQ(probe.enabledAt.size(), 2u);
  expectNear(probe.enabledAt[1], {1, 5, 0}, "position seen by onEnable at the top");
}

// World placements are kept between reads; each change must reach everything below it. A fresh
// copy of the tree works every placement out anew, so the kept ones must match it to the bit.
TEST_F(ReparentTest, KeptWorldPlacementFollowsEveryChangeAboveIt) {
  struct Change {
    const char* name;
    std::function<void()> apply;
  };
  // The changes build on one another: the turn of R reaches Q and Obj only because the change
  // before it put Q under R.
  const Change changes[] = {
      {"the top parent moves",
       [&] {
         p->setPosition({4, 1, -2});
       }},
      {"the top parent turns",
       [&] {
         p->setLocalRotation(Quat::fromEuler({10, 60, 0}));
       }},
      {"the middle parent moves locally",
       [&] {
         q->setLocalPosition({2, 0, 1});
       }},
      {"the middle parent turns to a world rotation", [&] { q->setRotation(Quat::fromYaw(200)); }},
      {"the middle parent turns about its up axis", [&] { q->rotateAboutUp(33); }},
      {"the top parent looks somewhere",
       [&] {
         p->lookAt({0, 3, 9});
       }},
      {"the middle parent goes under another object", [&] { q->setParent(r); }},
      {"the new top parent turns",
       [&] {
         r->setEulerAngles({0, 120, 15});
       }},
      {"the middle parent goes to the top", [&] { q->setParent(nullptr); }},
      {"the object itself moves in the world",
       [&] {
         obj->setPosition({7, 7, 7});
       }},
  };
  auto topOf = [](GameObject* o) {
    while (o->parent())
      o = o->parent();
    return o;
  };
  for (const Change& c : changes) {
    // Without these reads there might be no kept value that the change could leave out of date,
    // and the test would prove nothing.
    for (GameObject* o : {p, q, obj, r})
      (void)o->position();  // keep every placement before the change
    c.apply();
    for (GameObject* o : {p, q, obj, r}) {
      GameObject* top = topOf(o);
      // Copies from the top object down, since a world placement depends on every parent above.
      // The copy isn't added to the scene and is freed at the end of each pass.
      std::unique_ptr<GameObject> copy = top->clone();
      // The path below the top object: "/P/Q/Obj" under "/P" leaves "/Q/Obj", and find gets
      // "Q/Obj" without the leading slash. For the top object itself nothing is left, and the copy
      // is its twin.
      const std::string below = o->path().substr(top->path().size());
      GameObject* twin = below.empty() ? copy.get() : copy->find(below.substr(1));
      ASSERT_NE(twin, nullptr) << c.name << ": " << o->path();
      EXPECT_EQ(o->position(), twin->position()) << c.name << ": " << o->path();
      EXPECT_EQ(o->rotation(), twin->rotation()) << c.name << ": " << o->path();
    }
  }
}

// ---- copies ---------------------------------------------------------------------------------

class CoreLinker : public engine::Component {
 public:
  // One field for each form a reference can take: an object, a component, a list of objects and
  // the target of a call. The number stands for plain data.
  ObjectRef target;
  Ref<CoreLinker> peer;
  std::vector<ObjectRef> list;
  engine::Call call;
  int32_t number = 0;
  // Counts the calls that reach Ping. It isn't declared as a field below.
  int32_t pings = 0;
  void Ping() { ++pings; }
};
RC_REGISTER_COMPONENT(CoreLinker, [](auto& k) {
  k.field("target", &CoreLinker::target);
  k.field("peer", &CoreLinker::peer);
  k.field("list", &CoreLinker::list);
  k.field("call", &CoreLinker::call);
  k.field("number", &CoreLinker::number);
  k.operation("Ping", &CoreLinker::Ping);
});

TEST(ObjectCopy, ReferencesInsideTheCopyPointIntoTheCopyAndOutsideOnesStay) {
  Engine eng;
  auto s = std::make_unique<Scene>("Test");
  GameObject& outside = s->createObject({.name = "Outside"});
  GameObject& root = s->createObject({.name = "Horse", .tag = "animal", .position = {1, 0, 2}});
  GameObject& leg = root.addChild({.name = "Leg", .active = false, .position = {0, -1, 0}});
  auto& rootLinker = root.addComponent<CoreLinker>();
  auto& legLinker = leg.addComponent<CoreLinker>();
  legLinker.setEnabled(false);
  rootLinker.target = &leg;
  rootLinker.peer = &legLinker;
  rootLinker.list = {&root, &leg, &outside};
  // The operation is given by name, "Ping", as registered above. The call's target is a reference
  // inside the tree too and has to move to the copy with the others.
  rootLinker.call = {.target = &legLinker, .operation = "Ping", .argument = std::nullopt};
  rootLinker.number = 7;
  legLinker.target = &outside;
  legLinker.peer = &rootLinker;
  eng.runScene(std::move(s));

  // clone returns a tree that the caller owns; adoptRoot hands it to the running scene and returns
  // a reference to it.
  GameObject& copy = eng.scene().adoptRoot(root.clone());
  GameObject* copyLeg = copy.child(0);
  ASSERT_NE(copyLeg, nullptr);
  auto* copyRoot = copy.getComponent<CoreLinker>();
  auto* copyLegLinker = copyLeg->getComponent<CoreLinker>();
  ASSERT_TRUE(copyRoot && copyLegLinker);

  EXPECT_EQ(copy.name(), "Horse");
  EXPECT_EQ(copy.tag(), "animal");
  expectNear(copy.localPosition(), {1, 0, 2}, "copied placement");
  EXPECT_TRUE(copy.activeInHierarchy());
  EXPECT_FALSE(copyLeg->activeSelf());
  EXPECT_FALSE(copyLegLinker->enabled());

  EXPECT_EQ(copyRoot->target.get(), copyLeg);
  EXPECT_EQ(copyRoot->peer.get(), copyLegLinker);
  // The mixed list shows that each entry is decided on its own: root and leg become their copies,
  // while the outside object stays the same.
  EXPECT_EQ(copyRoot->list, (std::vector<ObjectRef>{&copy, copyLeg, &outside}));
  EXPECT_EQ(copyRoot->call.target.get(), copyLegLinker);
  EXPECT_EQ(copyRoot->number, 7);
  EXPECT_EQ(copyLegLinker->target.get(), &outside);
  EXPECT_EQ(copyLegLinker->peer.get(), copyRoot);

  // The copy stands on its own once the original is gone.
  root.destroy();
  // The original goes at the end of this frame. A reference still pointing into it would now be
  // empty, and the two checks below would fail.
  eng.step(1.0 / 60);
  EXPECT_EQ(copyRoot->target.get(), copyLeg);
  copyRoot->call.invoke(eng.log());
  EXPECT_EQ(copyLegLinker->pings, 1);
}

// ---- finding by name ------------------------------------------------------------------------

TEST(FindActive, FirstActiveObjectDepthFirstInSceneOrder) {
  Engine eng;
  auto s = std::make_unique<Scene>("Test");
  GameObject& a = s->createObject({.name = "A"});
  GameObject& hidden = a.addChild({.name = "Hidden", .active = false});
  hidden.addChild({.name = "Animals"});  // active itself, but not in the hierarchy
  a.addChild({.name = "Deep"}).addChild({.name = "Park"});
  s->createObject({.name = "Park"});
  s->createObject({.name = "Animals"});
  s->createObject({.name = "Off", .active = false});
  eng.runScene(std::move(s));

  struct Case {
    const char* name;
    const char* expectedPath;  // nullptr: none
  };
  // "Park" is found at "/A/Deep/Park" because the search goes down through A before it reaches the
  // second top object. "Animals" skips the one under Hidden, "park" shows that case counts, and an
  // empty name finds nothing.
  const Case cases[] = {
      {"A", "/A"},         {"Animals", "/Animals"}, {"Park", "/A/Deep/Park"},
      {"Hidden", nullptr}, {"Off", nullptr},        {"park", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    // The last message below calls found->path(), but GoogleTest builds it only when the check
    // fails, which means found isn't null.
    GameObject* found = eng.findActive(c.name);
    if (c.expectedPath)
      EXPECT_EQ(found ? found->path() : "none", c.expectedPath) << c.name;
    else
      EXPECT_EQ(found, nullptr) << c.name << " found at " << found->path();
  }
  hidden.setActive(true);
  ASSERT_NE(eng.findActive("Animals"), nullptr);
  // With Hidden active, its Animals comes earlier in the depth-first order than the one at the
  // top, so the answer changes.
  EXPECT_EQ(eng.findActive("Animals")->path(), "/A/Hidden/Animals");
}

// ---- destruction ----------------------------------------------------------------------------

std::vector<std::string>* gDestroyTrace = nullptr;

// Logs its frame and destroy steps, and destroys the object or component it's given from inside
// its own frame step.
class CoreDestroyProbe : public engine::Component {
 public:
  std::string label;
  ObjectRef victim;
  Ref<engine::Component> victimComponent;
  void onFrame() override {
    if (gDestroyTrace) gDestroyTrace->push_back("frame:" + label);
    // The handle empties once the victim is gone, so later frames skip this call.
    if (GameObject* v = victim.get()) v->destroy();
    if (engine::Component* c = victimComponent.get()) c->destroy();
  }
  void onDestroy() override {
    if (gDestroyTrace) gDestroyTrace->push_back("destroy:" + label);
  }
};
RC_REGISTER_COMPONENT(CoreDestroyProbe, [](auto&) {});

class DestroyTest : public ::testing::Test {
 protected:
  void SetUp() override { gDestroyTrace = &trace; }
  // Runs before eng is destroyed, so destroy steps during that destruction aren't logged.
  void TearDown() override { gDestroyTrace = nullptr; }
  CoreDestroyProbe& add(GameObject& o, std::string label) {
    auto& p = o.addComponent<CoreDestroyProbe>();
    p.label = std::move(label);
    return p;
  }
  std::vector<std::string> trace;
  Engine eng;
};

TEST_F(DestroyTest, ObjectDestroyedDuringTheFrameFinishesTheFrameThenGoes) {
  auto s = std::make_unique<Scene>("Test");
  GameObject& killer = s->createObject({.name = "Killer"});
  GameObject& park = s->createObject({.name = "Park"});
  CoreDestroyProbe& k = add(killer, "killer");
  add(park, "park");
  k.victim = &park;
  eng.runScene(std::move(s));
  ObjectRef handle(&park);
  eng.step(1.0 / 60);
  // The killer steps first, yet the park still gets its frame step before it's destroyed in the
  // same engine step.
  EXPECT_EQ(trace, (std::vector<std::string>{"frame:killer", "frame:park", "destroy:park"}));
  EXPECT_FALSE(handle);
  EXPECT_EQ(eng.findActive("Park"), nullptr);
  EXPECT_EQ(eng.scene().roots().size(), 1u);
  trace.clear();
  eng.step(1.0 / 60);
  // The park's probe must be gone from the stepping as well as from the scene.
  EXPECT_EQ(trace, (std::vector<std::string>{"frame:killer"}));
}

TEST_F(DestroyTest, DestroyedComponentGoesAloneAndItsObjectCarriesOn) {
  auto s = std::make_unique<Scene>("Test");
  GameObject& o = s->createObject({.name = "Truck"});
  CoreDestroyProbe& first = add(o, "first");
  CoreDestroyProbe& second = add(o, "second");
  first.victimComponent = &second;
  eng.runScene(std::move(s));
  Ref<CoreDestroyProbe> handle(&second);
  eng.step(1.0 / 60);
  // The second component finishes the frame in which it's destroyed, as a destroyed object does,
  // and the first one isn't touched.
  EXPECT_EQ(trace, (std::vector<std::string>{"frame:first", "frame:second", "destroy:second"}));
  EXPECT_FALSE(handle);
  EXPECT_EQ(o.components().size(), 1u);
  EXPECT_TRUE(o.activeInHierarchy());
}

// ---- handles --------------------------------------------------------------------------------

TEST(RefDereference, AnEmptyOrExpiredHandleStopsADebugBuild) {
#ifdef NDEBUG
  // With NDEBUG defined, assert expands to nothing, so there is no stop to test for.
  GTEST_SKIP() << "the check is an assert, in debug builds only";
#else
  Engine eng;
  auto s = std::make_unique<Scene>("Test");
  GameObject& gone = s->createObject({.name = "Gone"});
  eng.runScene(std::move(s));
  ObjectRef expired(&gone);
  // Shows that the handle works while its object lives, so the stop below comes from the object's
  // end.
  EXPECT_EQ(expired->name(), "Gone");
  gone.destroy();
  eng.step(1.0 / 60);
  ObjectRef never;
  // EXPECT_DEATH runs the statement in a child process and looks for the text in its error output,
  // so this test goes on to check the expired handle too.
  EXPECT_DEATH((void)never->name(), "empty or expired Ref");
  EXPECT_DEATH((void)(*expired).name(), "empty or expired Ref");
#endif
}

}  // namespace
