// The animal walked on foot, on the game's own gameplay scene: in every level that starts on
// foot the walking animal stands on what is under it (the ground, or the truck's bed when it
// is let out of the truck) as the level begins and at every step of its walk, one let out of
// the truck walks down the ramp onto the ground, and its legs swing as it walks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "characters/Human_Controller1.h"
#include "platform/core/game_object.h"
#include "platform/core/settings.h"
#include "platform/data/scene_catalog.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "tests/support/truck_bed.h"

namespace {

using engine::GameObject;

constexpr double kFrame = 1.0 / 60;

struct OnFootLevel {
  const char* flag;
  const char* levelKey;
  int32_t level;
};

std::ostream& operator<<(std::ostream& os, const OnFootLevel& l) {
  return os << l.flag << " " << l.level;
}

void collectWalkers(GameObject& o, std::vector<GameObject*>& out) {
  if (!o.activeInHierarchy()) return;
  if (auto* walker = o.getComponent<Human_Controller1>(); walker && walker->enabled())
    out.push_back(&o);
  for (auto& child : o.children())
    collectWalkers(*child, out);
}

class AnimalOnFoot : public ::testing::TestWithParam<OnFootLevel> {
 protected:
  void SetUp() override {
    std::string error;
    auto catalog = engine::SceneCatalog::open(RC_SOURCE_DIR, {}, error);
    ASSERT_TRUE(catalog) << error;
    engine.setSceneProvider(std::move(catalog));
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i)
      engine.step(kFrame);
  }
  std::vector<GameObject*> walkers() {
    std::vector<GameObject*> found;
    for (auto& root : engine.scene().roots())
      collectWalkers(*root, found);
    return found;
  }
  /// The truck of the mode being played.
  GameObject& truck() {
    const std::string mode = std::string(GetParam().flag).substr(1);
    GameObject* t = engine.scene().findPath("/" + mode + "Mode/Truck");
    if (!t) throw std::runtime_error("no truck in " + mode + " mode");
    return *t;
  }
  /// The animals that walk as the level begins; they are checked again later even when the
  /// level has ended (and their walkers are off) by then.
  void expectOnWhatIsUnder(const std::vector<GameObject*>& animals, const std::string& when) {
    for (GameObject* animal : animals) {
      const engine::Vec3 local = test_support::inTruckFrame(truck(), animal->position());
      EXPECT_NEAR(animal->position().y, test_support::footingNearTruck(local), 0.02)
          << animal->path() << " " << when << ", at (" << local.x << ", " << local.z
          << ") in the truck's frame";
    }
  }

  void play() {
    const OnFootLevel& l = GetParam();
    for (const char* f : {"MHorse", "MLion", "MSheep", "MCow", "MDeer", "MDog"})
      engine.settings().setInt(f, std::string(f) == l.flag ? 1 : 0);
    engine.settings().setInt(l.levelKey, l.level);
    engine.loadScene("Gameplay");
    frames(3);
  }
  void walk(int n) {
    engine.system<engine::Input>().setAxis(engine::InputSource::Script, "Vertical", 1);
    frames(n);
  }

  engine::Engine engine;
};

TEST_P(AnimalOnFoot, TheWalkingAnimalStandsOnWhatIsUnderItAtEveryStep) {
  play();
  std::vector<GameObject*> walking = walkers();
  ASSERT_FALSE(walking.empty()) << "no animal walks";
  expectOnWhatIsUnder(walking, "as the level begins");
  std::vector<bool> startedInBed;
  for (GameObject* animal : walking)
    startedInBed.push_back(animal->position().y > 0.5f);
  for (int frame = 1; frame <= 150; ++frame) {
    walk(1);
    expectOnWhatIsUnder(walking, "after " + std::to_string(frame) + " frames of walking");
    if (HasFailure()) return;
  }
  // One let out of the truck faces its ramp: it has walked down onto the ground behind it.
  for (size_t i = 0; i < walking.size(); ++i) {
    if (!startedInBed[i]) continue;
    const engine::Vec3 local = test_support::inTruckFrame(truck(), walking[i]->position());
    EXPECT_EQ(walking[i]->position().y, 0) << walking[i]->path();
    EXPECT_LT(local.z, test_support::kRampFoot) << walking[i]->path() << " is behind the truck";
  }
}

TEST_P(AnimalOnFoot, TheWalkingAnimalsLegsSwingAsItWalks) {
  play();
  std::vector<GameObject*> walking = walkers();
  ASSERT_FALSE(walking.empty());
  for (GameObject* animal : walking) {
    GameObject* leg = engine.scene().findPath(animal->path() + "/Model/LegFL");
    ASSERT_NE(leg, nullptr) << animal->path();
    const engine::Quat rest = leg->localRotation();
    float widest = 0;
    walk(0);
    for (int frame = 0; frame < 40; ++frame) {
      frames(1);
      widest = std::max(widest, std::fabs(engine::angleBetween(rest, leg->localRotation())));
    }
    EXPECT_GT(widest, 10) << animal->path() << "'s foreleg hardly moves";
  }
}

// The levels that let an animal out of the truck to walk, and those whose animal already
// stands beside it.
INSTANTIATE_TEST_SUITE_P(
    OnFootLevels, AnimalOnFoot,
    ::testing::Values(OnFootLevel{"MHorse", "HLevel", 2}, OnFootLevel{"MHorse", "HLevel", 4},
                      OnFootLevel{"MHorse", "HLevel", 5}, OnFootLevel{"MLion", "LLevel", 3},
                      OnFootLevel{"MSheep", "SLevel", 2}, OnFootLevel{"MSheep", "SLevel", 4},
                      OnFootLevel{"MSheep", "SLevel", 5}, OnFootLevel{"MCow", "CLevel", 2},
                      OnFootLevel{"MCow", "CLevel", 4}, OnFootLevel{"MDeer", "DLevel", 2},
                      OnFootLevel{"MDeer", "DLevel", 4}, OnFootLevel{"MDeer", "DLevel", 5},
                      OnFootLevel{"MDog", "DogLevel", 2}, OnFootLevel{"MDog", "DogLevel", 5}));

}  // namespace
