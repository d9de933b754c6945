#pragma once
// Starting a level of the game's own "Gameplay" scene as the menus do, for tests that play on
// the real scene data.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/core/settings.h"
#include "platform/data/scene_catalog.h"
#include "platform/engine/engine.h"

namespace test_support {

/// Gives `engine` the scenes of the build, read from the source tree.
inline void useGameScenes(engine::Engine& engine) {
  std::string error;
  auto catalog = engine::SceneCatalog::open(RC_SOURCE_DIR, {}, error);
  ASSERT_TRUE(catalog) << error;
  engine.setSceneProvider(std::move(catalog));
}

/// Stores the keys as mode and level selection do (the chosen mode's flag 1, every other
/// mode's 0, the level under `levelKey`) and loads "Gameplay"; the mission's set-up runs in
/// the scene's first frame.
inline void loadLevel(engine::Engine& engine, const std::string& flag, const char* levelKey,
                      int32_t level) {
  for (const char* f : {"MHorse", "MLion", "MSheep", "MCow", "MDeer", "MDog"})
    engine.settings().setInt(f, f == flag ? 1 : 0);
  engine.settings().setInt(levelKey, level);
  engine.loadScene("Gameplay");
}

}  // namespace test_support
