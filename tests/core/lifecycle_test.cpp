// The order in which the engine calls component steps.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/registry.h"
#include "platform/engine/engine.h"

namespace {

using engine::Engine;
using engine::GameObject;
using engine::ObjectDef;
using engine::Scene;

// Each test builds a Scene, hands it to an Engine with runScene, advances time with step, and
// compares the logged calls with the order it expects. Small components push a step name and a
// label to the list behind gTrace, so one vector shows the calls of several objects in sequence.
// The fixture points gTrace at its own vector before a test and clears it afterwards. Calling take
// reads and empties the list, so a comparison covers only what came since the last take. Step
// lengths matter: 0.02 s makes one fixed step, and shorter steps add up to one.
std::vector<std::string>* gTrace = nullptr;

// Logs each step it overrides as "step:label", so a recorder labelled A writes "start:A" from
// onStart.
class LifecycleRecorder : public engine::Component {
 public:
  std::string label = "?";
  void note(const char* what) {
    // The fixture clears gTrace in TearDown, before its engine member is destroyed, so steps that
    // run during that destruction are dropped instead of written.
    if (gTrace) gTrace->push_back(std::string(what) + ":" + label);
  }
  void onCreate() override { note("create"); }
  void onEnable() override { note("enable"); }
  void onStart() override { note("start"); }
  void onFixedStep() override { note("fixed"); }
  void onFrame() override { note("frame"); }
  void onLateFrame() override { note("late"); }
  void onDisable() override { note("disable"); }
  void onDestroy() override { note("destroy"); }
};
RC_REGISTER_COMPONENT(LifecycleRecorder,
                      [](auto& k) { k.field("label", &LifecycleRecorder::label); });

// Activates its target from inside its own frame step.
class LifecycleActivator : public engine::Component {
 public:
  engine::ObjectRef target;
  void onFrame() override {
    if (GameObject* t = target.get()) t->setActive(true);
    // Without a target, later frames do nothing, so the activation happens once.
    target.reset();
  }
};
RC_REGISTER_COMPONENT(LifecycleActivator,
                      [](auto& k) { k.field("target", &LifecycleActivator::target); });

// Classes that override only some steps; the frame skips the steps a class does not have.
class LifecycleLateOnly : public engine::Component {
 public:
  void onLateFrame() override {
    if (gTrace) gTrace->push_back("late:LateOnly");
  }
};
RC_REGISTER_COMPONENT(LifecycleLateOnly, [](auto&) {});

// Supplies onFrame to a registered subclass that has no override of its own. kindName() is asked
// at run time, so the entry carries the subclass: "frame:LifecycleInheritsFrame".
class LifecycleFrameBase : public engine::Component {
 public:
  void onFrame() override {
    if (gTrace) gTrace->push_back("frame:" + std::string(kindName()));
  }
};
class LifecycleInheritsFrame : public LifecycleFrameBase {};
RC_REGISTER_COMPONENT(LifecycleInheritsFrame, [](auto&) {});

// C++ checks access against the class a call is made through, so a protected or private override
// can still be reached through the base class. Finding out which steps a class has must work for
// these overrides too.
class LifecyclePrivateSteps : public engine::Component {
 protected:
  void onFixedStep() override {
    if (gTrace) gTrace->push_back("fixed:PrivateSteps");
  }

 private:
  void onLateFrame() override {
    if (gTrace) gTrace->push_back("late:PrivateSteps");
  }
};
RC_REGISTER_COMPONENT(LifecyclePrivateSteps, [](auto&) {});

// It has no registration line, unlike the other components here, so its fixed step shows that a
// class is stepped without being registered.
class LifecycleUnregistered : public engine::Component {
 public:
  void onFixedStep() override {
    if (gTrace) gTrace->push_back("fixed:Unregistered");
  }
};

// In its first fixed step, destroys `doomed` (when set) and then gives `attachTo` a new
// component, as a trigger report might.
class LifecycleDestroyThenAttach : public engine::Component {
 public:
  engine::ObjectRef doomed;
  engine::ObjectRef attachTo;
  void onFixedStep() override {
    // This only asks for the destroy, which takes effect at the end of the frame. The lookup below
    // therefore still finds the object, even when attachTo is the doomed object or its child.
    if (GameObject* d = doomed.get()) d->destroy();
    if (GameObject* t = attachTo.get()) {
      auto added = std::make_unique<LifecycleRecorder>();
      // Set before attaching, because attachComponent runs onCreate at once on a running object
      // and that step already writes the label.
      added->label = "Added";
      t->attachComponent(std::move(added));
    }
    // Both references are dropped so that later fixed steps do nothing.
    doomed.reset();
    attachTo.reset();
  }
};
RC_REGISTER_COMPONENT(LifecycleDestroyThenAttach, [](auto&) {});

// A countdown that other objects start; it rings once, a twentieth of a second later.
class LifecycleCountdown : public engine::Component {
 public:
  void onCreate() override { gTrace->push_back("create:Countdown"); }
  void onEnable() override { gTrace->push_back("enable:Countdown"); }
  // The routine runs at once up to its first co_await, so "countdown:starts" is logged inside the
  // caller's own step, even when this component's onCreate hasn't run yet.
  void startCountdown() { startRoutine(countDown()); }

 private:
  engine::Routine countDown() {
    gTrace->push_back("countdown:starts");
    co_await engine::waitSeconds(0.05f);
    gTrace->push_back("countdown:rings");
  }
};
RC_REGISTER_COMPONENT(LifecycleCountdown, [](auto&) {});

// In its creation step, reads and drives objects of its scene wherever they are in the file.
class LifecycleCaller : public engine::Component {
 public:
  engine::ObjectRef countdown;
  engine::ObjectRef hidden;
  void onCreate() override {
    gTrace->push_back("create:Caller");
    // The hidden object is active itself but stands under an inactive parent. activeInHierarchy
    // takes the parent into account, so it's logged as inactive.
    for (GameObject* o : {countdown.get(), hidden.get()})
      gTrace->push_back("sees:" + o->name() + (o->activeInHierarchy() ? " active" : " inactive"));
    if (auto* c = countdown->getComponent<LifecycleCountdown>()) c->startCountdown();
  }
};
RC_REGISTER_COMPONENT(LifecycleCaller, [](auto&) {});

// Runs `action` in its creation step.
class LifecycleReshaper : public engine::Component {
 public:
  // Must be set before the scene runs: calling an empty std::function throws
  // std::bad_function_call.
  std::function<void()> action;
  void onCreate() override { action(); }
};
RC_REGISTER_COMPONENT(LifecycleReshaper, [](auto&) {});

// Returns a recorder that already has its label, for attaching while a scene runs. The fixture's
// add() sets the label only after adding the component, which suits scenes that haven't started.
std::unique_ptr<LifecycleRecorder> recorder(std::string label) {
  auto r = std::make_unique<LifecycleRecorder>();
  r->label = std::move(label);
  return r;
}

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override { gTrace = &trace; }
  void TearDown() override { gTrace = nullptr; }

  LifecycleRecorder& add(GameObject& o, std::string label, bool enabled = true) {
    auto& r = o.addComponent<LifecycleRecorder>();
    r.label = std::move(label);
    r.setEnabled(enabled);
    return r;
  }
  std::vector<std::string> take() { return std::exchange(trace, {}); }

  // Declared before engine, so it outlives it: members are destroyed in reverse order.
  std::vector<std::string> trace;
  Engine engine;
};

TEST_F(LifecycleTest, SceneStartRunsCreationInFileOrderThenStartBeforeFirstStep) {
  auto scene = std::make_unique<Scene>("Test");
  GameObject& a = scene->createObject({.name = "A"});
  add(a, "A");
  GameObject& b = a.addChild({.name = "B"});
  add(b, "B");
  GameObject& c = scene->createObject({.name = "C"});
  add(c, "C", /*enabled=*/false);
  engine.runScene(std::move(scene));
  // Each component is enabled right after its creation, before the next one is created. B comes
  // before C because a child follows its parent ahead of the next top object. C is disabled, so
  // it's created but not enabled.
  EXPECT_EQ(take(),
            (std::vector<std::string>{"create:A", "enable:A", "create:B", "enable:B", "create:C"}));
  engine.step(0.02);  // exactly one fixed step
  // A phase runs over all components before the next phase begins. C is still disabled and gets
  // neither its start nor any step.
  EXPECT_EQ(take(), (std::vector<std::string>{"start:A", "start:B", "fixed:A", "fixed:B", "frame:A",
                                              "frame:B", "late:A", "late:B"}));
}

TEST_F(LifecycleTest, DisabledComponentStartsWhenEnabledAndObjectActivatedLateIsCreatedThen) {
  auto scene = std::make_unique<Scene>("Test");
  GameObject& a = scene->createObject({.name = "A"});
  LifecycleRecorder& ra = add(a, "A", false);
  GameObject& late = scene->createObject({.name = "Late", .active = false});
  add(late, "Late");
  engine.runScene(std::move(scene));
  take();
  // This is half of a 0.02 s fixed step. The time is kept, so the next 0.01 s completes it and
  // yields "fixed:A" and "fixed:Late".
  engine.step(0.01);  // no fixed step
  EXPECT_TRUE(take().empty());
  ra.setEnabled(true);
  late.setActive(true);
  // Both calls run their steps before they return. A was created with the scene and is only
  // enabled now, while Late is created first because its object was inactive until this point.
  EXPECT_EQ(take(), (std::vector<std::string>{"enable:A", "create:Late", "enable:Late"}));
  engine.step(0.01);
  EXPECT_EQ(take(), (std::vector<std::string>{"start:A", "start:Late", "fixed:A", "fixed:Late",
                                              "frame:A", "frame:Late", "late:A", "late:Late"}));
  ra.setEnabled(false);
  EXPECT_EQ(take(), (std::vector<std::string>{"disable:A"}));
  engine.step(0.01);
  // The third 0.01 s is again only half a fixed step, so there is no fixed entry, and A is silent
  // after its disable.
  EXPECT_EQ(take(), (std::vector<std::string>{"frame:Late", "late:Late"}));
}

TEST_F(LifecycleTest, DestroyHappensAtTheEndOfTheFrame) {
  auto scene = std::make_unique<Scene>("Test");
  GameObject& a = scene->createObject({.name = "A"});
  add(a, "A");
  GameObject& child = a.addChild({.name = "Child"});
  add(child, "Child");
  engine.runScene(std::move(scene));
  engine.step(0.001);
  take();
  engine::ObjectRef handle(&a);
  a.destroy();
  EXPECT_TRUE(handle);  // still there until the frame ends
  engine.step(0.001);
  // The doomed tree still gets its frame and late steps. Then the whole tree is disabled before
  // any of it is destroyed, parent before child both times. The two steps make 0.002 s in all, too
  // little for a fixed step.
  EXPECT_EQ(take(),
            (std::vector<std::string>{"frame:A", "frame:Child", "late:A", "late:Child", "disable:A",
                                      "disable:Child", "destroy:A", "destroy:Child"}));
  EXPECT_FALSE(handle);
  EXPECT_EQ(engine.scene().findActive("A"), nullptr);
}

TEST_F(LifecycleTest, ObjectActivatedDuringAFrameStartsBeforeItsFirstStepOfTheNextFrame) {
  auto scene = std::make_unique<Scene>("Test");
  GameObject& activator = scene->createObject({.name = "Activator"});
  GameObject& late = scene->createObject({.name = "Late", .active = false});
  add(late, "Late");
  add(late, "Off", /*enabled=*/false);
  GameObject& child = late.addChild({.name = "Child"});
  add(child, "Child");
  activator.addComponent<LifecycleActivator>().target = &late;
  engine.runScene(std::move(scene));
  EXPECT_TRUE(take().empty());

  engine.step(0.01);  // no fixed step yet; the activation happens in this frame's steps
  // The late phase comes after the activation in this same frame, yet there is no "late:Late": the
  // new components wait for the next frame. Off is created with its object but not enabled.
  EXPECT_EQ(take(), (std::vector<std::string>{"create:Late", "enable:Late", "create:Off",
                                              "create:Child", "enable:Child"}));
  engine.step(0.01);  // one fixed step
  // The second 0.01 s completes a fixed step, and start must come ahead of it, not just ahead of
  // the frame step. Off stays disabled and is missing from every phase.
  EXPECT_EQ(take(),
            (std::vector<std::string>{"start:Late", "start:Child", "fixed:Late", "fixed:Child",
                                      "frame:Late", "frame:Child", "late:Late", "late:Child"}));
}

TEST_F(LifecycleTest, ComponentAddedToARunningObjectIsCreatedAtOnceAndStartsNextFrame) {
  auto scene = std::make_unique<Scene>("Test");
  GameObject& a = scene->createObject({.name = "A"});
  engine.runScene(std::move(scene));
  engine.step(0.001);
  auto added = std::make_unique<LifecycleRecorder>();
  added->label = "Added";
  a.attachComponent(std::move(added));
  // Creation and enabling happen inside attachComponent; start waits for the next engine step.
  EXPECT_EQ(take(), (std::vector<std::string>{"create:Added", "enable:Added"}));
  engine.step(0.001);
  EXPECT_EQ(take(), (std::vector<std::string>{"start:Added", "frame:Added", "late:Added"}));
}

TEST_F(LifecycleTest, EachStepReachesTheClassesThatOverrideIt) {
  auto scene = std::make_unique<Scene>("Test");
  GameObject& a = scene->createObject({.name = "A"});
  a.addComponent<LifecycleLateOnly>();
  a.addComponent<LifecycleInheritsFrame>();
  a.addComponent<LifecycleUnregistered>();
  a.addComponent<LifecyclePrivateSteps>();
  engine.runScene(std::move(scene));
  engine.step(0.02);
  // Within a phase the order is that in which the components were added, so LateOnly, added first,
  // precedes PrivateSteps in the late phase.
  EXPECT_EQ(take(), (std::vector<std::string>{"fixed:Unregistered", "fixed:PrivateSteps",
                                              "frame:LifecycleInheritsFrame", "late:LateOnly",
                                              "late:PrivateSteps"}));
}

TEST_F(LifecycleTest, ComponentAttachedDuringAFixedStepStartsOnlyOnAnObjectThatStays) {
  struct Case {
    const char* name;
    bool destroy;
    const char* attachTo;
    std::vector<std::string> trace;
  };
  const Case cases[] = {
      {"object that stays",
       false,
       "/Doomed",
       {"create:Added", "enable:Added", "start:Added", "frame:Added", "late:Added"}},
      {"object waiting for its destroy", true, "/Doomed", {"create:Added", "destroy:Added"}},
      {"child of an object waiting for its destroy",
       true,
       "/Doomed/Child",
       {"create:Added", "destroy:Added"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto scene = std::make_unique<Scene>("Test");
    GameObject& doomed = scene->createObject({.name = "Doomed"});
    doomed.addChild({.name = "Child"});
    auto& destroyer =
        scene->createObject({.name = "Destroyer"}).addComponent<LifecycleDestroyThenAttach>();
    if (c.destroy) destroyer.doomed = &doomed;
    destroyer.attachTo = scene->findPath(c.attachTo);
    engine.runScene(std::move(scene));  // ends the previous case's scene
    // Drops whatever was logged while the previous case's scene ended, so the comparison below
    // sees only this case.
    take();
    engine.step(0.02);  // one fixed step, in which the component is attached
    // On the object that stays, start comes in the same engine step, ahead of the frame step, but
    // the fixed step under way doesn't reach the new component. On a doomed object or its child,
    // the component is created and destroyed without being enabled, started or stepped.
    EXPECT_EQ(take(), c.trace);
  }
}

// One place for the caller in the scene, and the trace that runScene alone must leave for it.
struct FirstPassCase {
  const char* name;
  bool callerFirst;
  std::vector<std::string> creation;
};

// GoogleTest finds this overload by the argument's namespace and prints the case by name; without
// it, a failure would show the struct as raw bytes.
void PrintTo(const FirstPassCase& c, std::ostream* os) {
  *os << c.name;
}

class LifecycleFirstPassTest : public LifecycleTest,
                               public ::testing::WithParamInterface<FirstPassCase> {};

TEST_P(LifecycleFirstPassTest, CreationStepReachesEveryObjectOfTheSceneWhateverTheFileOrder) {
  auto scene = std::make_unique<Scene>("Test");
  auto addCaller = [&] {
    return &scene->createObject({.name = "Caller"}).addComponent<LifecycleCaller>();
  };
  // A null caller means it's still to be added, which happens below once the other objects exist.
  LifecycleCaller* caller = GetParam().callerFirst ? addCaller() : nullptr;
  GameObject& countdown = scene->createObject({.name = "Parent"}).addChild({.name = "Countdown"});
  countdown.addComponent<LifecycleCountdown>();
  GameObject& hidden =
      scene->createObject({.name = "Off", .active = false}).addChild({.name = "Hidden"});
  if (!caller) caller = addCaller();
  // Filled in only now, because with the caller first its targets didn't exist when it was added.
  // Its onCreate reads both inside runScene.
  caller->countdown = &countdown;
  caller->hidden = &hidden;

  engine.runScene(std::move(scene));
  EXPECT_EQ(take(), GetParam().creation);
  // Three steps of 0.02 s make 0.06 s, past the 0.05 s wait. With the caller first, the routine
  // began before its own component was created, and that creation must neither stop nor restart
  // it.
  for (int i = 0; i < 3; ++i)
    engine.step(0.02);
  EXPECT_EQ(take(), (std::vector<std::string>{"countdown:rings"}));
}

INSTANTIATE_TEST_SUITE_P(
    CallerPlaces, LifecycleFirstPassTest,
    ::testing::Values(
        FirstPassCase{"CallerFirst",
                      true,
                      {"create:Caller", "sees:Countdown active", "sees:Hidden inactive",
                       "countdown:starts", "create:Countdown", "enable:Countdown"}},
        FirstPassCase{"CallerLast",
                      false,
                      {"create:Countdown", "enable:Countdown", "create:Caller",
                       "sees:Countdown active", "sees:Hidden inactive", "countdown:starts"}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(LifecycleTest, LaterObjectChangedByAnEarlierCreationStepIsCreatedOnceInTreeOrder) {
  struct Case {
    const char* name;
    std::function<void(GameObject& first, GameObject& later)> change;
    std::vector<std::string> trace;
  };
  // When Early runs the change, the creation pass is past First and hasn't reached Later. Each
  // trace shows Later and its Kid created exactly once, an object's components before its
  // children.
  const Case cases[] = {
      {"moved under an object the pass has left behind",
       [](GameObject& first, GameObject& later) { later.setParent(&first); },
       {"create:Later", "enable:Later", "create:Kid", "enable:Kid"}},
      {"given a component",
       [](GameObject&, GameObject& later) { later.attachComponent(recorder("Given")); },
       {"create:Later", "enable:Later", "create:Given", "enable:Given", "create:Kid",
        "enable:Kid"}},
      {"given a child",
       [](GameObject&, GameObject& later) {
         // The new child goes after Kid in its parent's list, so it's created last.
         later.addChild({.name = "NewKid"}).attachComponent(recorder("NewKid"));
       },
       {"create:Later", "enable:Later", "create:Kid", "enable:Kid", "create:NewKid",
        "enable:NewKid"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto scene = std::make_unique<Scene>("Test");
    GameObject& first = scene->createObject({.name = "First"});
    GameObject& early = scene->createObject({.name = "Early"});
    GameObject& later = scene->createObject({.name = "Later"});
    later.attachComponent(recorder("Later"));
    later.addChild({.name = "Kid"}).attachComponent(recorder("Kid"));
    // The captured references are used inside runScene below, while c and the scene's objects
    // still exist.
    early.addComponent<LifecycleReshaper>().action = [&] { c.change(first, later); };
    engine.runScene(std::move(scene));
    EXPECT_EQ(take(), c.trace);
    // Replacing the scene ends this case's objects here, and take drops what they log, so the next
    // case starts with an empty list.
    engine.runScene(std::make_unique<Scene>("Empty"));
    take();
  }
}

TEST_F(LifecycleTest, StepsKeepCreationOrderAcrossDestroysAndLateComers) {
  auto scene = std::make_unique<Scene>("Test");
  // Raw pointers to components the scene owns. Entries 1 to 3 (B, C and D) dangle once their
  // destroy has taken effect and aren't used again.
  std::vector<LifecycleRecorder*> r;
  for (const char* label : {"A", "B", "C", "D", "E", "F", "G", "H"}) {
    GameObject& o = scene->createObject({.name = label});
    r.push_back(&add(o, label));
    // A second component on C's object. Only C's recorder is destroyed later, so "late:LateOnly"
    // must keep its place between A and F.
    if (std::string(label) == "C") o.addComponent<LifecycleLateOnly>();
  }
  engine.runScene(std::move(scene));
  engine.step(0.001);
  take();
  // A third of the steppers go at once, enough for the lists to be packed at the frame's end.
  for (int i : {1, 2, 3})
    r[i]->destroy();
  engine.step(0.001);
  take();
  r[4]->destroy();  // its place in the lists moved with the packing
  // Z joins A's object but steps last, after H: the order follows creation, not the place in the
  // tree.
  r[0]->gameObject().attachComponent(recorder("Z"));
  engine.step(0.001);
  take();
  engine.step(0.001);
  EXPECT_EQ(take(), (std::vector<std::string>{"frame:A", "frame:F", "frame:G", "frame:H", "frame:Z",
                                              "late:A", "late:LateOnly", "late:F", "late:G",
                                              "late:H", "late:Z"}));
}

}  // namespace
