// The button-steered walker: latched arrow flags, the stick, and the walk/back parameters.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "characters/Human_Controller.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"

namespace {

using engine::InputSource;

// Drives Human_Controller on a one-man scene and checks how far physics steps move and turn it and
// which animator parameters it leaves set. Tests latch flags through the press methods or set axes
// as script input, then advance the engine by 0.02 s a step. Latched flags last until _upstate(),
// which tests call to begin a case from rest. Headings are folded from 0..360 to -180..180 before
// they are compared, so 358.2 reads as -1.8, a left turn.
float yawOf(const engine::GameObject& o) {
  float y = o.eulerAngles().y;
  return y > 180 ? y - 360 : y;
}

// A walker at the origin facing +Z, 5 units/s and 90 degrees/s, with a state machine that
// declares "walk" and "back". One physics step of 0.02 s a frame.
class ButtonWalkerTest : public ::testing::Test {
 protected:
  ButtonWalkerTest() {
    auto scene = std::make_unique<engine::Scene>("Walk");
    man = &scene->createObject({.name = "Man"});
    animator = &man->addComponent<engine::Animator>();
    // The walker and the tests address these parameters by name, so the spelling has to match.
    animator->parameters = {"walk", "back"};
    man->addComponent<engine::RigidBody>();
    walker = &man->addComponent<Human_Controller>();
    walker->moveSpeed = 5;
    walker->turnSpeed = 90;
    // The engine takes over the scene here; the raw pointers kept by the fixture stay valid as
    // long as that scene does.
    engine.runScene(std::move(scene));
  }
  void axis(const char* name, float value) {
    engine.system<engine::Input>().setAxis(InputSource::Script, name, value);
  }

  engine::Engine engine;
  // Declared after the engine because it is built from the engine's log.
  engine::LogCapture log{engine.log()};
  engine::GameObject* man = nullptr;
  engine::Animator* animator = nullptr;
  Human_Controller* walker = nullptr;
};

TEST_F(ButtonWalkerTest, OneStepAfterPressesAndStick) {
  using Press = void (*)(Human_Controller&);
  const Press forwad = [](Human_Controller& w) { w._forwad(); };
  const Press backward = [](Human_Controller& w) { w._backward(); };
  const Press left = [](Human_Controller& w) { w._left(); };
  const Press right = [](Human_Controller& w) { w._right(); };
  const Press upstate = [](Human_Controller& w) { w._upstate(); };
  struct Case {
    const char* name;
    std::vector<Press> presses;
    float vertical, horizontal, run;
    float dz;   // distance moved along +Z in the step
    float yaw;  // degrees turned in the step
    bool walk, back;
  };
  // One step moves 5 * 0.02 = 0.1 units and turns 90 * 0.02 = 1.8 degrees. The turn flags are
  // crossed: _left gives +1.8 and _right gives -1.8, while the stick turns the way it is pushed. A
  // later press replaces its opposite, but a turn and a forward press combine.
  const Case cases[] = {
      {"latched forward rests at the step's end", {forwad}, 0, 0, 0, 0.1f, 0, false, false},
      {"latched forward while running", {forwad}, 0, 0, 1, 0.1f, 0, true, false},
      {"stick forward keeps walk", {}, 1, 0, 0, 0.1f, 0, true, false},
      {"stick back", {}, -1, 0, 0, -0.1f, 0, false, true},
      {"latched backward rests", {backward}, 0, 0, 0, -0.1f, 0, false, false},
      {"_left then _forwad turns right along an arc",
       {left, forwad},
       0,
       0,
       0,
       0.1f,
       1.8f,
       false,
       false},
      {"_left then _right: only right stays, turns left",
       {left, right},
       0,
       0,
       0,
       0,
       -1.8f,
       false,
       false},
      {"slight stick left already turns", {}, 0.5f, -0.1f, 0, 0.1f, -1.8f, true, false},
      {"_upstate with nothing latched", {upstate}, 0, 0, 0, 0, 0, false, false},
      {"_forwad then _backward: only backward stays",
       {forwad, backward},
       0,
       0,
       0,
       -0.1f,
       0,
       false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows share one man, so flags latched by the row before are dropped and the pose is
    // reset; dz and yaw can then be read as the change in this step.
    walker->_upstate();
    man->setPosition({});
    man->setRotation({});
    animator->setBool("walk", !c.walk);  // so that the step must set both
    animator->setBool("back", !c.back);
    for (Press p : c.presses)
      p(*walker);
    // An axis keeps its value until it is set again, so a row sets all three, zeros included.
    axis("Vertical", c.vertical);
    axis("Horizontal", c.horizontal);
    axis("run", c.run);
    engine.step(0.02);
    EXPECT_NEAR(man->position().z, c.dz, 1e-4f);
    EXPECT_NEAR(yawOf(*man), c.yaw, 1e-3f);
    EXPECT_EQ(animator->getBool("walk"), c.walk);
    EXPECT_EQ(animator->getBool("back"), c.back);
  }
  EXPECT_TRUE(log.errors().empty());
}

TEST_F(ButtonWalkerTest, PressesLatchUntilRelease) {
  walker->_forwad();
  walker->_right();
  EXPECT_TRUE(walker->stop);
  for (int i = 0; i < 10; ++i)
    engine.step(0.02);
  // Ten steps of 1.8 degrees make 18, negative because _right turns to the left.
  EXPECT_NEAR(yawOf(*man), -18, 1e-2f);
  float travelled = man->position().length();
  // The straight distance across the arc is 0.1 * sin(9°) / sin(0.9°), about 0.996, which is why
  // the tolerance is wider than for a single step.
  EXPECT_NEAR(travelled, 1.0f, 0.01f);  // ten steps of 0.1 along an arc

  walker->_upstate();
  EXPECT_FALSE(walker->stop);
  EXPECT_FALSE(walker->forward || walker->backward || walker->left || walker->right);
  engine::Vec3 at = man->position();
  for (int i = 0; i < 5; ++i)
    engine.step(0.02);
  // The position is compared exactly: after the release not even a small drift is allowed in five
  // more steps.
  EXPECT_EQ(man->position(), at);
  EXPECT_NEAR(yawOf(*man), -18, 1e-2f);
}

TEST_F(ButtonWalkerTest, TurnPressesSetWalkAtOnceButForwardPressDoesNot) {
  struct Case {
    void (*press)(Human_Controller&);
    bool walk;
  };
  // The forward press comes first, before another press could have set walk, so its false does not
  // rest on what _upstate() does to the parameter. No step is run, so the true values come from
  // the presses themselves.
  const Case cases[] = {{[](Human_Controller& w) { w._forwad(); }, false},
                        {[](Human_Controller& w) { w._backward(); }, true},
                        {[](Human_Controller& w) { w._left(); }, true},
                        {[](Human_Controller& w) { w._right(); }, true}};
  for (const Case& c : cases) {
    walker->_upstate();
    c.press(*walker);
    EXPECT_EQ(animator->getBool("walk"), c.walk);
    EXPECT_TRUE(walker->stop);
  }
}

TEST_F(ButtonWalkerTest, DisabledWalkerIgnoresItsLatchedFlags) {
  walker->_forwad();
  walker->setEnabled(false);
  engine.step(0.02);
  EXPECT_EQ(man->position(), (engine::Vec3{}));
  walker->setEnabled(true);
  engine.step(0.02);
  // The latch outlives the disabled time, but the step missed meanwhile is not made up: the man is
  // at 0.1, not 0.2.
  EXPECT_NEAR(man->position().z, 0.1f, 1e-4f);
}

}  // namespace
