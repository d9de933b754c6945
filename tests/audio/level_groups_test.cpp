// The level scenes' sound sources all belong to their scene's "All Audio Sources", the group
// that the time-up deactivates: every source of every level, in every mode and in
// the farm run, active or not yet, wherever its prefab put it. The scenarios next to this file
// play the time-up itself; this one makes sure no source of a level is left out of the group.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/engine/engine.h"
#include "tests/support/gameplay_level.h"

namespace {

struct Found {
  std::vector<std::string> grouped;
  std::vector<std::string> outside;  // "path: what is wrong"
};

// Every AudioSource under the scene's objects, active or not.
Found sourcesOf(engine::Scene& scene) {
  Found found;
  engine::GameObject* group = scene.findPath("/All Audio Sources");
  std::function<void(engine::GameObject&)> visit = [&](engine::GameObject& o) {
    for (const auto& c : o.components()) {
      auto* source = dynamic_cast<engine::AudioSource*>(c.get());
      if (!source) continue;
      if (group && source->groupObject() == group)
        found.grouped.push_back(o.path());
      else
        found.outside.push_back(o.path() + ": group \"" + source->group + "\"");
    }
    for (const auto& child : o.children())
      visit(*child);
  };
  for (const auto& root : scene.roots())
    visit(*root);
  return found;
}

bool has(const std::vector<std::string>& paths, const std::string& path) {
  for (const std::string& p : paths)
    if (p == path) return true;
  return false;
}

TEST(LevelSoundGroups, EverySourceOfTheGameplayScenesSixEnvironmentsIsInItsGroup) {
  engine::Engine game;
  engine::LogCapture log(game.log());
  test_support::useGameScenes(game);
  test_support::loadLevel(game, "MHorse", "HLevel", 1);
  game.step(1.0 / 60);
  ASSERT_EQ(game.scene().name(), "Gameplay");
  ASSERT_NE(game.scene().findPath("/All Audio Sources"), nullptr);

  Found found = sourcesOf(game.scene());
  EXPECT_EQ(found.outside, std::vector<std::string>{});
  for (const char* mode : {"Horse", "Lion", "Sheep", "Cow", "Deer", "Dog"})
    EXPECT_TRUE(has(found.grouped, std::string("/") + mode + "Mode/Truck")) << mode;
  // The animals of the levels and those in the trucks: more than the six trucks.
  EXPECT_GT(found.grouped.size(), 12u);
  EXPECT_EQ(log.errors(), std::vector<std::string>{});
}

TEST(LevelSoundGroups, EverySourceOfTheFarmRunsTenLevelsIsInItsGroup) {
  engine::Engine game;
  engine::LogCapture log(game.log());
  test_support::useGameScenes(game);
  game.settings().setInt("LeveNo", 1);
  game.loadScene("FarmRun");
  game.step(1.0 / 60);
  ASSERT_EQ(game.scene().name(), "FarmRun");

  Found found = sourcesOf(game.scene());
  EXPECT_EQ(found.outside, std::vector<std::string>{});
  EXPECT_TRUE(has(found.grouped, "/Truck"));
  // Two animals in each of the ten levels, and the truck.
  EXPECT_GE(found.grouped.size(), 21u);
  EXPECT_EQ(log.errors(), std::vector<std::string>{});
}

}  // namespace
