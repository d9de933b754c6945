// The level map: what `--map` draws of a scene started as level selection starts it.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "app/level_map.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/engine/engine.h"
#include "platform/render/mesh_renderer.h"
#include "tests/support/run_binary.h"

namespace {

using testsupport::runGame;
using testsupport::TempDir;

const std::string kFixtures = std::string(RC_SOURCE_DIR) + "/tests/app/scenes";

struct Map {
  int exitCode = -1;
  std::string err;
  std::string svg;
  /// Each drawn thing as (class, object path).
  std::set<std::pair<std::string, std::string>> drawn;

  bool has(const std::string& cssClass, const std::string& path) const {
    return drawn.contains({cssClass, path});
  }
  // Searches the raw text rather than `drawn`, so it finds the path under any class. The closing
  // quote keeps /LionWorld/Park from matching /LionWorld/Parking.
  bool mentions(const std::string& path) const {
    return svg.find("data-path=\"" + path + "\"") != std::string::npos;
  }
};

// Runs the game program once with --map and reads back the file it wrote. When the run writes
// nothing, `svg` and `drawn` are left empty, so a check that something is absent would pass;
// callers therefore assert `exitCode` first.
Map drawMap(const std::string& scene, const std::string& mode, const std::string& level,
            const std::vector<std::string>& extra = {}) {
  TempDir out;
  const auto file = out.path() / "map.svg";
  std::vector<std::string> args = {"--root", RC_SOURCE_DIR, "--map", scene,        "--mode",
                                   mode,     "--level",     level,   file.string()};
  args.insert(args.end(), extra.begin(), extra.end());
  auto r = runGame(args);
  Map map{r.exitCode, r.err, "", {}};
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  map.svg = text.str();
  // Matches only where data-path directly follows class, with one space between. The first group
  // is the class text, the second the path; an element without a data-path is left out.
  static const std::regex kDrawn("class=\"([^\"]+)\" data-path=\"([^\"]+)\"");
  for (std::sregex_iterator it(map.svg.begin(), map.svg.end(), kDrawn), end; it != end; ++it)
    map.drawn.insert({(*it)[1], (*it)[2]});
  return map;
}

// A mesh is filled as the window draws it: a plain mesh in its tint, a model in the colour
// that covers most of it from above (the barn's grey roof, not its red walls) times the tint,
// and a material named on the renderer times the tint.
TEST(LevelMap, FillsEachMeshInItsOwnColourTimesItsTint) {
  Map map = drawMap("MapYard", "lion", "2", {"--scene-dir", kFixtures});
  ASSERT_EQ(map.exitCode, 0) << map.err;
  const std::pair<const char*, const char*> expected[] = {
      {"/LionWorld/Road", "#666666"},
      {"/LionWorld/Barn", "#26262a"},
      {"/LionWorld/Rock", "#803d73"},
  };
  for (const auto& [path, fill] : expected) {
    // The search text ends just inside the opening quote of fill, so `at + shape.size()` is where
    // the colour starts; 7 characters take the `#` and six hex digits. It depends on class,
    // data-path and fill being written in that order.
    std::string shape = std::string("class=\"mesh\" data-path=\"") + path + "\" fill=\"";
    size_t at = map.svg.find(shape);
    // Has to end the test on a miss: npos plus the length would wrap round to a position near the
    // start of the text.
    ASSERT_NE(at, std::string::npos) << path;
    EXPECT_EQ(map.svg.substr(at + shape.size(), 7), fill) << path;
  }
}

TEST(LevelMap, DrawsTheActiveThingsOfTheChosenModeEachInItsKind) {
  Map map = drawMap("MapYard", "lion", "2", {"--scene-dir", kFixtures});
  ASSERT_EQ(map.exitCode, 0) << map.err;
  EXPECT_EQ(map.svg.rfind("<?xml", 0), 0u);
  EXPECT_NE(map.svg.find("</svg>\n"), std::string::npos);
  EXPECT_NE(map.svg.find("<title>MapYard: lion level 2</title>"), std::string::npos);

  // One object can be drawn under several classes: the truck has its own shape and a route-path,
  // and the gate is both a finish volume and the arrow's target. That is why pairs are compared,
  // not paths alone.
  const std::pair<const char*, const char*> expected[] = {
      {"mesh", "/LionWorld/Road"},
      {"solid", "/LionWorld/Wall"},
      {"volume parking", "/LionWorld/Parking"},
      {"volume park1", "/LionWorld/Bay"},
      {"volume finish", "/LionWorld/Gate"},
      {"volume fail", "/LionWorld/Barrel"},
      {"volume delivery", "/LionWorld/Ramp"},
      {"truck", "/LionWorld/Truck"},
      {"route-path", "/LionWorld/Truck"},
      {"route", "/LionWorld/Bend"},
      {"arrow-target-path", "/LionWorld/Arrow"},
      {"arrow-target", "/LionWorld/Gate"},
      {"traffic", "/LionWorld/Car"},
      {"traffic-path", "/LionWorld/Car"},
  };
  for (const auto& [cssClass, path] : expected)
    EXPECT_TRUE(map.has(cssClass, path)) << cssClass << " " << path;
  // Inactive things are not drawn: the other mode's world, a closed group.
  EXPECT_FALSE(map.mentions("/HorseWorld/HorseParking"));
  EXPECT_FALSE(map.mentions("/LionWorld/Closed/HiddenGate"));
  // The closing quote right after the name keeps "legend route" from being satisfied by a longer
  // class such as "legend route-path".
  for (const char* entry : {"legend volume parking", "legend volume park1", "legend volume finish",
                            "legend volume fail", "legend volume delivery", "legend truck",
                            "legend arrow-target", "legend route", "legend traffic"})
    EXPECT_NE(map.svg.find(std::string("class=\"") + entry + "\""), std::string::npos) << entry;
}

TEST(LevelMap, TheModeFlagPicksTheWorld) {
  // The same fixture scene as in the lion tests, with only mode and level changed. It is checked
  // both ways, since a map of both worlds would pass the first check alone.
  Map map = drawMap("MapYard", "horse", "1", {"--scene-dir", kFixtures});
  ASSERT_EQ(map.exitCode, 0) << map.err;
  EXPECT_TRUE(map.has("volume parking", "/HorseWorld/HorseParking"));
  EXPECT_FALSE(map.mentions("/LionWorld/Parking"));
}

// The game's own scene: the level key picks the level group that is drawn.
TEST(LevelMap, TheLevelKeyPicksTheLevelOfTheGameplayScene) {
  // Each map is checked for its own level and against the other's, so neither a fixed level nor
  // all levels drawn at once can pass.
  Map first = drawMap("Gameplay", "horse", "1");
  Map third = drawMap("Gameplay", "horse", "3");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  ASSERT_EQ(third.exitCode, 0) << third.err;
  EXPECT_TRUE(first.mentions("/HorseMode/Levels/Level1/Parking"));
  EXPECT_FALSE(first.mentions("/HorseMode/Levels/Level3/Finish"));
  EXPECT_TRUE(third.mentions("/HorseMode/Levels/Level3/Finish"));
  EXPECT_FALSE(third.mentions("/HorseMode/Levels/Level1/Parking"));
}

// The numbered levels go by "LeveNo": the farm run scene draws that level's animals only.
TEST(LevelMap, TheFarmRunLevelIsStoredUnderTheNumberedLevelKey) {
  Map seventh = drawMap("FarmRun", "farmrun", "7");
  ASSERT_EQ(seventh.exitCode, 0) << seventh.err;
  EXPECT_TRUE(seventh.mentions("/Levels/Level7/FirstAnimal/Collider"));
  // Level 6 is the neighbour, so a level number taken one too low would show here.
  EXPECT_FALSE(seventh.mentions("/Levels/Level6/FirstAnimal/Collider"));
}

TEST(LevelMap, WhatCannotBeDrawnIsOneLineAndExit1) {
  TempDir out;
  auto unknown = runGame({"--root", RC_SOURCE_DIR, "--map", "NoSuchScene", "--mode", "dog",
                          "--level", "1", (out.path() / "m.svg").string()});
  EXPECT_EQ(unknown.exitCode, 1);
  EXPECT_NE(unknown.err.find("NoSuchScene"), std::string::npos) << unknown.err;

  // The scene is one that can be drawn, as the tests above show, so the failure comes from the
  // output path alone: nothing here creates no-folder inside the temporary folder.
  auto unwritable =
      runGame({"--root", RC_SOURCE_DIR, "--scene-dir", kFixtures, "--map", "MapYard", "--mode",
               "lion", "--level", "1", (out.path() / "no-folder" / "m.svg").string()});
  EXPECT_EQ(unwritable.exitCode, 1);
  EXPECT_NE(unwritable.err.find("cannot write the map"), std::string::npos) << unwritable.err;
}

}  // namespace

// A mesh (or a material, or a model's material library) that can't be read is one line naming
// the object and the file, not a map that looks complete without it.
TEST(LevelMap, WhatCannotBeReadIsOneLineNamingTheObjectAndTheFile) {
  TempDir root;
  // The third coordinate is not a number, and it stands on the file's first line: hence the `:1:`
  // in the expected message.
  root.write("assets/broken.obj", "v 0 0 x\n");
  root.write("assets/model.obj", "mtllib missing.mtl\nv 0 0 0\nv 1 0 0\nv 0 0 1\nf 1 2 3\n");
  root.write("assets/box.obj", "v 0 0 0\nv 1 0 0\nv 0 0 1\nf 1 2 3\n");
  engine::Engine game;
  game.environment().root = root.path();
  auto scene = std::make_unique<engine::Scene>("Yard");
  // Holds `scene` by reference, so every call must come before runScene takes the scene; after the
  // move the pointer is null.
  auto renderer = [&](const std::string& name, const std::string& mesh,
                      const std::string& material) {
    auto& r = scene->createObject({.name = name}).addComponent<engine::MeshRenderer>();
    r.mesh.path = mesh;
    r.material.path = material;
  };
  renderer("Shed", "broken.obj", "");
  renderer("Barn", "model.obj", "");
  renderer("Rock", "box.obj", "nowhere.mtl");
  game.runScene(std::move(scene));
  engine::LogCapture log(game.log());
  app::levelMapSvg(game, "Yard");
  const std::string assets = (root.path() / "assets").string();
  // The whole list is compared, so the number and order of the errors count too: one for each
  // object, in the order the objects were made.
  EXPECT_EQ(log.errors(), (std::vector<std::string>{
                              "MeshRenderer on /Shed: mesh \"broken.obj\": " + assets +
                                  "/broken.obj:1: a vertex needs three numbers; left off the map",
                              "MeshRenderer on /Barn: mesh \"model.obj\": " + assets +
                                  "/missing.mtl: does not exist; its parts are drawn white",
                              "MeshRenderer on /Rock: material \"nowhere.mtl\": " + assets +
                                  "/nowhere.mtl: does not exist; the mesh's own colour is drawn",
                          }));
}
