#pragma once
// Top-down maps of a level, drawn by the game itself:
//
//   ranch-courier --map Gameplay --mode horse --level 3 docs/maps/horse_3.svg
//
// The scene is loaded headless as level selection starts it (the six mode flags and the mode's
// level key set, settings in memory only), its creation frames run, and every active object
// that matters for playing is drawn as seen from above: mesh footprints (roads, buildings),
// solid colliders, trigger volumes coloured by what they do (parking, "park1", finish, "Fail",
// delivery), the truck where the level starts it, the animals, the arrow's target, the truck's
// route points and the traffic cars' waypoint paths, with a legend and a scale bar.

#include <cstdint>
#include <filesystem>
#include <string>

namespace engine {
class Engine;
}  // namespace engine

namespace app {

/// The --mode of the numbered levels (the farm run): the level goes under "LeveNo".
inline constexpr const char* kNumberedMapMode = "farmrun";

struct MapRequest {
  std::string scene;
  /// The mode's name: "horse", "lion", "sheep", "cow", "deer" or "dog", or kNumberedMapMode.
  std::string mode;
  int32_t level = 1;
  std::filesystem::path file;
};

/// Sets the keys, loads the scene in `game`, runs its creation frames and writes the map.
/// Returns "" on success, else one line that says what failed (the scene, the file).
std::string drawLevelMap(engine::Engine& game, const MapRequest& request);

/// The SVG text of the active objects of the running scene of `game`; `title` heads it.
std::string levelMapSvg(engine::Engine& game, const std::string& title);

}  // namespace app
