// Animals let out of the truck on the game's own gameplay scene: every level that starts on
// foot has its walking animal on the ground, not at the truck bed's height, both as the level
// begins and after it has walked a second.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "characters/Human_Controller1.h"
#include "platform/core/game_object.h"
#include "platform/core/settings.h"
#include "platform/data/scene_catalog.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"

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

class AnimalOnGround : public ::testing::TestWithParam<OnFootLevel> {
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
  void expectOnGround(const char* when) {
    std::vector<GameObject*> walking = walkers();
    ASSERT_FALSE(walking.empty()) << "no animal walks " << when;
    for (GameObject* animal : walking)
      EXPECT_NEAR(animal->position().y, 0, 1e-4) << animal->path() << " " << when;
  }

  engine::Engine engine;
};

TEST_P(AnimalOnGround, TheWalkingAnimalStandsAndWalksOnTheGround) {
  const OnFootLevel& l = GetParam();
  for (const char* f : {"MHorse", "MLion", "MSheep", "MCow", "MDeer", "MDog"})
    engine.settings().setInt(f, std::string(f) == l.flag ? 1 : 0);
  engine.settings().setInt(l.levelKey, l.level);
  engine.loadScene("Gameplay");
  frames(3);
  expectOnGround("as the level begins");
  engine.system<engine::Input>().setAxis(engine::InputSource::Script, "Vertical", 1);
  frames(60);
  expectOnGround("after a second's walk");
}

// The levels that let an animal out of the truck to walk, and those whose animal already
// stands beside it.
INSTANTIATE_TEST_SUITE_P(
    OnFootLevels, AnimalOnGround,
    ::testing::Values(OnFootLevel{"MHorse", "HLevel", 2}, OnFootLevel{"MHorse", "HLevel", 4},
                      OnFootLevel{"MHorse", "HLevel", 5}, OnFootLevel{"MLion", "LLevel", 3},
                      OnFootLevel{"MSheep", "SLevel", 2}, OnFootLevel{"MSheep", "SLevel", 4},
                      OnFootLevel{"MSheep", "SLevel", 5}, OnFootLevel{"MCow", "CLevel", 2},
                      OnFootLevel{"MCow", "CLevel", 4}, OnFootLevel{"MDeer", "DLevel", 2},
                      OnFootLevel{"MDeer", "DLevel", 4}, OnFootLevel{"MDeer", "DLevel", 5},
                      OnFootLevel{"MDog", "DogLevel", 2}, OnFootLevel{"MDog", "DogLevel", 5}));

}  // namespace
