#pragma once
// Meshes shared by everything that uses them: colliders take their outline from a mesh and
// the window front end draws it, and each file is read and checked once per engine.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/assets/mesh_data.h"
#include "platform/engine/engine.h"

namespace engine {

/// Reads the mesh that a scene names by `path` under ROOT/assets/. A path that would reach
/// outside assets/ is refused. On failure returns nullopt and sets `error`.
std::optional<MeshData> readMeshAsset(const std::filesystem::path& root, std::string_view path,
                                      std::string& error);

/// The colours of the material library `library` that the mesh at `meshPath` (under
/// ROOT/assets/) names beside it, by material name; a library that would reach outside assets/
/// is refused. Empty on failure, with `error` saying why.
std::map<std::string, Vec3> readPartColors(const std::filesystem::path& root,
                                           std::string_view meshPath, std::string_view library,
                                           std::string& error);

/// The first colour of the .mtl file that a scene names by `path` under ROOT/assets/, which
/// colours a whole mesh. A path that would reach outside assets/ is refused. On failure
/// returns nullopt and sets `error`.
std::optional<Vec3> readMaterialAsset(const std::filesystem::path& root, std::string_view path,
                                      std::string& error);

class MeshCache : public EngineSystem {
 public:
  explicit MeshCache(Engine& engine) : engine_(engine) {}

  /// The mesh at `path` under the game's assets/, read on first use and kept as long as the
  /// engine; nullptr when it can't be read, with `error` saying why (each time it is asked).
  const MeshData* find(std::string_view path, std::string& error);

 private:
  struct Entry {
    std::optional<MeshData> mesh;
    std::string error;
  };
  Engine& engine_;
  // Keyed by the game's folder and the path, so that a changed root reads afresh.
  std::map<std::pair<std::filesystem::path, std::string>, Entry> entries_;
};

}  // namespace engine
