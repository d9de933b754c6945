#pragma once
// Names that data gives for files of the game (scenes, prefabs, meshes) must stay inside the
// folder they are looked up in.

#include <string_view>

namespace engine {

/// Whether `name` can name a scene or prefab file: no empty, "." or ".." part, no backslash,
/// no control character, not absolute. Prefab names may have folders ("Vehicles/Truck").
bool isSafeDataName(std::string_view name, bool allowFolders);

}  // namespace engine
