// The renderers the coat buttons dress, on the game's own horses: a coat colours a whole mesh
// in its first material, so every dressed mesh must be drawn in the coat and nothing else (a
// mane or an eye in a dressed mesh would vanish into the coat), and each coat must lead with
// the coat's colour.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "missions/materialschangeshorse.h"
#include "platform/core/game_object.h"
#include "platform/core/settings.h"
#include "platform/data/scene_catalog.h"
#include "platform/engine/engine.h"
#include "platform/render/camera.h"
#include "tests/assets/model_words.h"

namespace {

namespace fs = std::filesystem;
const fs::path kAssets = fs::path(RC_SOURCE_DIR) / "assets";

using asset_test::namesAfter;

TEST(HorseCoatParts, EveryDressedMeshIsCoatOnlyAndEveryCoatLeadsWithTheCoat) {
  engine::Engine engine;
  std::string error;
  auto catalog = engine::SceneCatalog::open(RC_SOURCE_DIR, {}, error);
  ASSERT_TRUE(catalog) << error;
  engine.setSceneProvider(std::move(catalog));
  engine.settings().setInt("MHorse", 1);
  engine.settings().setInt("HLevel", 1);
  engine.loadScene("Gameplay");
  engine.step(1.0 / 60);
  engine::GameObject* holder = engine.scene().findPath("/HorseMode/Coats");
  ASSERT_NE(holder, nullptr);
  auto* coats = holder->getComponent<materialschangeshorse>();
  ASSERT_NE(coats, nullptr);

  for (const auto* horse : {&coats->_horse, &coats->_horse2}) {
    ASSERT_GE(horse->size(), 2u) << "the first two renderers of a horse are dressed";
    for (size_t i = 0; i < 2; ++i) {
      engine::MeshRenderer* renderer = (*horse)[i].get();
      ASSERT_NE(renderer, nullptr);
      SCOPED_TRACE(renderer->gameObject().path());
      std::vector<std::string> used = namesAfter(kAssets / renderer->mesh.path, "usemtl");
      EXPECT_EQ(std::set<std::string>(used.begin(), used.end()),
                std::set<std::string>{"horse_coat"})
          << renderer->mesh.path;
    }
    EXPECT_NE((*horse)[0].get(), (*horse)[1].get()) << "two different renderers";
  }
  for (const auto* coat : {&coats->_materialh1, &coats->_materialh2, &coats->_materialh3,
                           &coats->_materialh4, &coats->_materialh5}) {
    ASSERT_FALSE(coat->empty());
    std::vector<std::string> defined = namesAfter(kAssets / coat->front().path, "newmtl");
    ASSERT_FALSE(defined.empty()) << coat->front().path;
    EXPECT_EQ(defined.front(), "horse_coat") << coat->front().path;
  }
}

}  // namespace
