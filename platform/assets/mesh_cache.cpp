/*
 * Turns the asset paths that a scene or mesh gives into meshes and material colours. Each read
 * checks the path as text, then passes the assets folder down so that the file is checked again
 * once links are resolved. The cache keeps mesh reads by root and path; material reads go to the
 * file each time.
 */
#include "platform/assets/mesh_cache.h"

#include "platform/assets/safe_names.h"

namespace engine {

std::optional<MeshData> readMeshAsset(const std::filesystem::path& root, std::string_view path,
                                      std::string& error) {
  // A scene names its mesh; it must not reach outside the game's assets.
  if (!isSafeDataName(path, true)) {
    error = "a mesh is named by a path inside assets/ (no \"..\", no leading '/')";
    return std::nullopt;
  }
  return readMesh(root / "assets" / path, error, root / "assets");
}

std::map<std::string, Vec3> readPartColors(const std::filesystem::path& root,
                                           std::string_view meshPath, std::string_view library,
                                           std::string& error) {
  std::map<std::string, Vec3> colors;
  // For "Vehicles/truck.obj" and "truck.mtl" this gives "Vehicles/truck.mtl". An absolute library
  // name replaces the folder, so the check below refuses it.
  std::string path = std::filesystem::path(meshPath).parent_path().append(library).generic_string();
  if (!isSafeDataName(path, true)) {
    error = "assets/" + std::string(meshPath) + ": mtllib " + std::string(library) +
            " is not a file inside assets/";
    return colors;
  }
  // A material defined twice keeps its first colour, as insert skips names already present.
  if (auto materials = readMaterialColors(root / "assets" / path, error, root / "assets"))
    colors.insert(materials->begin(), materials->end());
  return colors;
}

std::optional<Vec3> readMaterialAsset(const std::filesystem::path& root, std::string_view path,
                                      std::string& error) {
  if (!isSafeDataName(path, true)) {
    error = std::string(path) + ": a material is named by a path inside assets/";
    return std::nullopt;
  }
  auto materials = readMaterialColors(root / "assets" / path, error, root / "assets");
  if (!materials) return std::nullopt;
  if (materials->empty()) {
    error = "assets/" + std::string(path) + ": no material in it";
    return std::nullopt;
  }
  return materials->front().second;
}

const MeshData* MeshCache::find(std::string_view path, std::string& error) {
  const std::filesystem::path& root = engine_.environment().root;
  auto key = std::make_pair(root, std::string(path));
  auto it = entries_.find(key);
  if (it == entries_.end()) {
    Entry entry;
    // A failure is stored too, so a broken file is not read again for the same root and path.
    entry.mesh = readMeshAsset(root, path, entry.error);
    it = entries_.emplace(std::move(key), std::move(entry)).first;
  }
  if (!it->second.mesh) {
    error = it->second.error;
    return nullptr;
  }
  // Map entries stay in place when others are added, so the pointer outlives later finds.
  return &*it->second.mesh;
}

}  // namespace engine
