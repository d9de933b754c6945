// The world kit's models move on the game's own scene: the truck's four wheels roll while it
// drives and stand with it, the traffic car's wheels turn, and a walking horse's legs swing
// while the kick sends its hind legs back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/settings.h"
#include "platform/data/scene_catalog.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "tests/support/gameplay_level.h"

namespace {

using engine::GameObject;
using engine::Quat;

constexpr double kFrame = 1.0 / 60;

class KitMotion : public ::testing::Test {
 protected:
  // Loads a level of the game's own scene. A fatal assertion inside a helper only returns from
  // that helper, so the check after useGameScenes is what stops the rest of play.
  void play(const char* flag, const char* levelKey, int level) {
    test_support::useGameScenes(engine);
    if (HasFatalFailure()) return;
    test_support::loadLevel(engine, flag, levelKey, level);
    run(0.05);
  }
  // Steps whole frames, so 0.5 s is 30 of them. Rounding matters: a quotient that lands just under
  // a whole number would lose a frame if it were cut off.
  void run(double seconds) {
    for (int i = 0; i < static_cast<int>(std::lround(seconds / kFrame)); ++i)
      engine.step(kFrame);
  }
  // The axis keeps its value over the following frames until hold is called again, so hold(0) is
  // needed to let go.
  void hold(float vertical) {
    engine.system<engine::Input>().setAxis(engine::InputSource::Script, "Vertical", vertical);
  }
  // Throws instead of returning null, so a renamed part fails the test with its path rather than
  // crashing it.
  GameObject& at(const std::string& path) {
    GameObject* o = engine.scene().findPath(path);
    if (!o) throw std::runtime_error("nothing at " + path);
    return *o;
  }
  void press(const std::string& path) {
    auto* button = at(path).getComponent<engine::Button>();
    ASSERT_NE(button, nullptr) << path;
    ASSERT_TRUE(button->click()) << path;
  }
  /// Degrees between a part's rotation now and `before`.
  float turned(const std::string& path, Quat before) {
    // Compares local rotations, so the turning of the vehicle or horse as a whole does not count.
    return engine::angleBetween(before, at(path).localRotation());
  }

  engine::Engine engine;
};

TEST_F(KitMotion, TheTrucksWheelsRollWhileItDrivesAndTheTrafficCarsTurn) {
  play("MHorse", "HLevel", 1);
  const std::string truck = "/HorseMode/Truck/Model/Wheel";
  const std::string car = "/HorseMode/World/Traffic/MainRoadCar/Model/Wheel";
  const char* wheels[] = {"FL", "FR", "BL", "BR"};
  Quat truckBefore[4], carBefore[4];
  for (int i = 0; i < 4; ++i) {
    truckBefore[i] = at(truck + wheels[i]).localRotation();
    carBefore[i] = at(car + wheels[i]).localRotation();
  }
  run(0.5);
  for (int i = 0; i < 4; ++i) {
    // Exactly 0, not nearly: the wheels of a standing truck must not be touched. It also keeps
    // truckBefore valid as the start for the driving half.
    EXPECT_EQ(turned(truck + wheels[i], truckBefore[i]), 0) << "a standing truck's wheel turned";
    EXPECT_GT(turned(car + wheels[i], carBefore[i]), 10) << "traffic car wheel " << wheels[i];
  }
  hold(1);
  run(0.5);
  for (int i = 0; i < 4; ++i)
    EXPECT_GT(turned(truck + wheels[i], truckBefore[i]), 10) << "truck wheel " << wheels[i];
}

TEST_F(KitMotion, TheWalkingHorsesLegsSwingAndItsKickSendsTheHindLegsBack) {
  play("MHorse", "HLevel", 2);  // on foot
  const std::string legs = "/HorseMode/Levels/Level2/Horse/Model/Leg";
  run(2.5);                                        // the set-up hands the horse over
  Quat upright = at(legs + "FL").localRotation();  // every leg of a standing horse
  hold(1);
  float widest = 0;
  for (int frame = 0; frame < 60; ++frame) {
    run(kFrame);
    // Keeps the largest angle seen, because a swinging leg passes through upright and a single
    // sampled frame could read close to 0.
    widest = std::max(widest, turned(legs + "FL", upright));
  }
  EXPECT_GT(widest, 20) << "the front leg swings while walking";
  hold(0);
  press("/HorseMode/HUD/WalkingControls/Idle");
  run(1.0);
  EXPECT_LT(turned(legs + "FL", upright), 1) << "standing, the legs come back to rest";
  press("/HorseMode/HUD/WalkingControls/Kick");
  float kicked = 0;
  for (int frame = 0; frame < 36; ++frame) {
    run(kFrame);
    // The smaller angle of the two hind legs counts in each frame, so both must be back at the
    // same moment. Angles of 50 and 10 count as 10 and would not pass.
    kicked = std::max(kicked, std::min(turned(legs + "BL", upright), turned(legs + "BR", upright)));
  }
  EXPECT_GT(kicked, 45) << "the kick sends both hind legs back";
}

}  // namespace
