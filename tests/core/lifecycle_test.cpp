// The order in which the engine calls component steps.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/registry.h"
#include "platform/engine/engine.h"

namespace {

using engine::Engine;
using engine::GameObject;
using engine::ObjectDef;
using engine::Scene;

std::vector<std::string>* gTrace = nullptr;

class LifecycleRecorder : public engine::Component {
 public:
  std::string label = "?";
  void note(const char* what) {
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

class LifecycleFrameBase : public engine::Component {
 public:
  void onFrame() override {
    if (gTrace) gTrace->push_back("frame:" + std::string(kindName()));
  }
};
class LifecycleInheritsFrame : public LifecycleFrameBase {};
RC_REGISTER_COMPONENT(LifecycleInheritsFrame, [](auto&) {});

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

class LifecycleUnregistered : public engine::Component {
 public:
  void onFixedStep() override {
    if (gTrace) gTrace->push_back("fixed:Unregistered");
  }
};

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
  EXPECT_EQ(take(),
            (std::vector<std::string>{"create:A", "enable:A", "create:B", "enable:B", "create:C"}));
  engine.step(0.02);  // exactly one fixed step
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
  engine.step(0.01);  // no fixed step
  EXPECT_TRUE(take().empty());
  ra.setEnabled(true);
  late.setActive(true);
  EXPECT_EQ(take(), (std::vector<std::string>{"enable:A", "create:Late", "enable:Late"}));
  engine.step(0.01);
  EXPECT_EQ(take(), (std::vector<std::string>{"start:A", "start:Late", "fixed:A", "fixed:Late",
                                              "frame:A", "frame:Late", "late:A", "late:Late"}));
  ra.setEnabled(false);
  EXPECT_EQ(take(), (std::vector<std::string>{"disable:A"}));
  engine.step(0.01);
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
  EXPECT_EQ(take(), (std::vector<std::string>{"create:Late", "enable:Late", "create:Off",
                                              "create:Child", "enable:Child"}));
  engine.step(0.01);  // one fixed step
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
  EXPECT_EQ(take(), (std::vector<std::string>{"fixed:Unregistered", "fixed:PrivateSteps",
                                              "frame:LifecycleInheritsFrame", "late:LateOnly",
                                              "late:PrivateSteps"}));
}

}  // namespace
