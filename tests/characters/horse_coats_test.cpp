// The horse coats: the coat buttons dress the horse of the level being played and store the
// choice per level; at start the stored coats go back on both horses.

#include <gtest/gtest.h>

#include <string>

#include "missions/materialschangeshorse.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/engine/engine.h"
#include "platform/render/mesh_renderer.h"

namespace {

using engine::GameObject;
using engine::Material;
using engine::MeshRenderer;

// The path each renderer starts with, so finding it later in wearing() shows that no coat was put
// on that part.
const std::string kScene = "materials/horse.mtl";

// Builds a small running scene around one materialschangeshorse component. A test stores its
// settings, calls build(), then presses buttons through coats and compares what wearing() reads
// back with dressedIn() or undressed.
struct Coats : ::testing::Test {
  /// Two horses of three renderers each (the third is not dressed), wearing the scene's coat.
  void build() {
    auto scene = std::make_unique<engine::Scene>("Coats");
    auto horse = [&](const char* name, std::vector<engine::Ref<MeshRenderer>>& out) {
      GameObject& h = scene->createObject({.name = name});
      for (int i = 0; i < 3; ++i) {
        auto& r = h.addChild({.name = "Part" + std::to_string(i)}).addComponent<MeshRenderer>();
        r.material = {kScene};
        out.emplace_back(&r);
      }
    };
    std::vector<engine::Ref<MeshRenderer>> first, second;
    horse("Horse1", first);
    horse("Horse2", second);
    coats = &scene->createObject({.name = "Coats"}).addComponent<materialschangeshorse>();
    // The horses and coat lists are wired before runScene(), because the stored coats are put on
    // at start and need both in place.
    coats->_horse = first;
    coats->_horse2 = second;
    std::vector<Material>* lists[] = {&coats->_materialh1, &coats->_materialh2, &coats->_materialh3,
                                      &coats->_materialh4, &coats->_materialh5};
    // Coat n goes to list n - 1, and its own path comes first. The mane path behind it must not
    // show up on a renderer: wearing() would then differ from dressedIn(n).
    for (int n = 1; n <= 5; ++n)
      *lists[n - 1] = {{coat(n)}, {"materials/mane.mtl"}};
    // The engine takes over the scene here; coats keeps pointing at the component inside it until
    // the next build() replaces both.
    engine.runScene(std::move(scene));
    engine.step(1.0 / 60);
  }
  static std::string coat(int n) { return "materials/coat" + std::to_string(n) + ".mtl"; }
  /// The materials of a horse's three renderers, "a b c".
  std::string wearing(const std::vector<engine::Ref<MeshRenderer>>& horse) const {
    std::string s;
    for (auto& r : horse)
      s += (s.empty() ? "" : " ") + r->material.path;
    return s;
  }
  // For 4 this is "materials/coat4.mtl materials/coat4.mtl materials/horse.mtl": two dressed
  // parts, then the untouched third.
  std::string dressedIn(int n) const { return coat(n) + " " + coat(n) + " " + kScene; }
  const std::string undressed = kScene + " " + kScene + " " + kScene;
  int32_t key(const char* k) { return engine.settings().getInt(k); }

  engine::Engine engine;
  // Declared after engine because it captures that engine's log, and so it is also destroyed
  // first.
  engine::LogCapture log{engine.log()};
  materialschangeshorse* coats = nullptr;
};

TEST_F(Coats, AButtonDressesTheHorseOfTheLevelBeingPlayedAndStoresItsChoice) {
  engine.settings().setInt("HLevel", 1);
  build();
  coats->fourmaterial();
  EXPECT_EQ(wearing(coats->_horse), dressedIn(4));
  EXPECT_EQ(key("horse1cl"), 4);
  EXPECT_EQ(wearing(coats->_horse2), undressed);
  EXPECT_EQ(key("horse1cl2"), 0);

  // The level changes without a new build(), so the buttons must read HLevel when pressed, not
  // once at start.
  engine.settings().setInt("HLevel", 2);
  // Two presses in a row: the later one replaces the coat and the stored number, 2 and then 5.
  coats->secondmaterial();
  coats->fivematerial();
  EXPECT_EQ(wearing(coats->_horse2), dressedIn(5));
  EXPECT_EQ(key("horse1cl2"), 5);
  EXPECT_EQ(key("horse1cl"), 4) << "each level keeps its own choice";
}

TEST_F(Coats, LevelsWithoutACoatChangeNothing) {
  for (int32_t level : {0, 3, 4, 5}) {
    SCOPED_TRACE(level);
    engine.settings().setInt("HLevel", level);
    build();
    coats->firstmaterial();
    coats->thirdmaterial();
    EXPECT_EQ(wearing(coats->_horse), undressed);
    EXPECT_EQ(wearing(coats->_horse2), undressed);
    EXPECT_EQ(key("horse1cl"), 0);
    EXPECT_EQ(key("horse1cl2"), 0);
  }
}

TEST_F(Coats, StoredCoatsAreWornAtStartAndOthersLeaveTheScenesCoat) {
  struct Row {
    int32_t first, second;
    std::string firstWears, secondWears;
  };
  const std::string u = undressed;
  const Row rows[] = {
      {0, 0, u, u},  // a fresh install
      {3, 1, dressedIn(3), dressedIn(1)},
      {5, 0, dressedIn(5), u},
      {6, -1, u, u},  // out of range
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.first) + "," + std::to_string(r.second));
    // Both choices are stored before build(), since they are read at start. HLevel stays unset:
    // both horses are dressed whatever the level.
    engine.settings().setInt("horse1cl", r.first);
    engine.settings().setInt("horse1cl2", r.second);
    build();
    EXPECT_EQ(wearing(coats->_horse), r.firstWears);
    EXPECT_EQ(wearing(coats->_horse2), r.secondWears);
  }
  EXPECT_TRUE(log.errors().empty());
}

TEST_F(Coats, AHorseWithTooFewRenderersIsReportedAndTheRestDressed) {
  engine.settings().setInt("HLevel", 1);
  build();
  // Leaves only renderer 0 after a normal start, so the press finds index 1 missing; renderer 0
  // must still get its coat and the choice 2 must still be stored.
  coats->_horse.resize(1);
  coats->secondmaterial();
  EXPECT_EQ(coats->_horse[0]->material.path, coat(2));
  EXPECT_EQ(key("horse1cl"), 2);
  ASSERT_EQ(log.errors().size(), 1u);
  EXPECT_NE(log.errors()[0].find("_horse has no renderer 1"), std::string::npos) << log.errors()[0];
}

}  // namespace
