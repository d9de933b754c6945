// The guide arrow and the show-first-hide-rest switch.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/math.h"
#include "platform/core/scene.h"
#include "platform/engine/engine.h"
#include "triggers/ArrowTarget.h"
#include "triggers/transparenteffect.h"

namespace {

class SceneComponentsTest : public ::testing::Test {
 protected:
  engine::Engine engine;
  // Declared after engine because it attaches to that engine's log: members are built in this
  // order and destroyed in reverse.
  engine::LogCapture log{engine.log()};
};

TEST_F(SceneComponentsTest, ArrowFacesItsTargetEveryFrameAndFollowsAChange) {
  auto scene = std::make_unique<engine::Scene>("Arrow");
  engine::GameObject& arrow = scene->createObject({.name = "Arrow", .position = {1, 2, 1}});
  engine::GameObject& farm = scene->createObject({.name = "Farm", .position = {11, 2, 1}});
  engine::GameObject& cage = scene->createObject({.name = "Cage", .position = {1, 12, -9}});
  ArrowTarget& a = arrow.addComponent<ArrowTarget>();
  a._target = &farm;
  engine.runScene(std::move(scene));

  struct Case {
    engine::GameObject* target;
    engine::Vec3 moveTargetTo;
    engine::Vec3 forward;
  };
  // Each forward is the unit vector from the arrow at (1, 2, 1) to the target. The cage at (1, 12,
  // -9) lies (0, 10, -10) away, a length of 14.142, which gives (0, 0.7071, -0.7071).
  const Case cases[] = {
      {&farm, {11, 2, 1}, {1, 0, 0}},
      {&farm, {1, 2, 11}, {0, 0, 1}},  // the target moved
      {&cage, {1, 12, -9}, {0, 0.7071f, -0.7071f}},
  };
  for (const Case& c : cases) {
    // Position and target both change before the single step, so the arrow has to pick up either
    // change within one frame.
    c.target->setPosition(c.moveTargetTo);
    a._target = c.target;
    engine.step(0.02);
    engine::Vec3 f = arrow.forward();
    EXPECT_NEAR(f.x, c.forward.x, 1e-4f);
    EXPECT_NEAR(f.y, c.forward.y, 1e-4f);
    EXPECT_NEAR(f.z, c.forward.z, 1e-4f);
    // A forward direction leaves the roll open; a positive y of the up vector rules out an arrow
    // hanging upside down.
    EXPECT_GT(arrow.rotation().up().y, 0);  // the world's up stays up
  }
  EXPECT_TRUE(log.errors().empty());
}

TEST_F(SceneComponentsTest, ArrowWithoutATargetReportsOnceAndKeepsItsRotation) {
  auto scene = std::make_unique<engine::Scene>("Arrow");
  engine::GameObject& arrow = scene->createObject({.name = "Arrow"});
  // A turn of 30 degrees tells an untouched rotation from one reset to zero.
  arrow.setEulerAngles({0, 30, 0});
  arrow.addComponent<ArrowTarget>();
  engine.runScene(std::move(scene));
  engine.step(0.02);
  // The second step matters: a report made every frame would put two entries in the list compared
  // below.
  engine.step(0.02);
  EXPECT_NEAR(arrow.eulerAngles().y, 30, 1e-3f);
  EXPECT_EQ(
      log.errors(),
      (std::vector<std::string>{"empty reference: ArrowTarget._target on /Arrow is not wired"}));
}

TEST_F(SceneComponentsTest, SwitchShowsTheFirstAndHidesTheRestWhateverTheyWere) {
  auto scene = std::make_unique<engine::Scene>("Switch");
  engine::GameObject& holder = scene->createObject({.name = "Switch"});
  // A starts hidden and B shown, the reverse of what the switch must leave, while C is already
  // hidden and must stay so.
  engine::GameObject& a = scene->createObject({.name = "A", .active = false});
  engine::GameObject& b = scene->createObject({.name = "B", .active = true});
  engine::GameObject& c = scene->createObject({.name = "C", .active = false});
  transparenteffect& t = holder.addComponent<transparenteffect>();
  engine.runScene(std::move(scene));

  t._transparenteffect();  // empty list: nothing to switch, nothing to report
  EXPECT_FALSE(a.activeSelf());
  EXPECT_TRUE(b.activeSelf());
  EXPECT_TRUE(log.errors().empty());

  t._levels = {&a, &b, &c};
  t._transparenteffect();
  EXPECT_TRUE(a.activeSelf());
  EXPECT_FALSE(b.activeSelf());
  EXPECT_FALSE(c.activeSelf());

  // A and B swap roles from the state just reached, so each must flip again. The empty slot at
  // index 1 is reported with its index and does not keep the entry after it from being hidden.
  t._levels = {&b, nullptr, &a};
  t._transparenteffect();
  EXPECT_TRUE(b.activeSelf());
  EXPECT_FALSE(a.activeSelf());
  EXPECT_EQ(log.errors(), (std::vector<std::string>{
                              "empty reference: transparenteffect._levels[1] on /Switch is not "
                              "wired"}));
}

}  // namespace
