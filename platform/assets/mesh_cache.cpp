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
  return readMesh(root / "assets" / path, error);
}

const MeshData* MeshCache::find(std::string_view path, std::string& error) {
  const std::filesystem::path& root = engine_.environment().root;
  auto key = std::make_pair(root, std::string(path));
  auto it = entries_.find(key);
  if (it == entries_.end()) {
    Entry entry;
    entry.mesh = readMeshAsset(root, path, entry.error);
    it = entries_.emplace(std::move(key), std::move(entry)).first;
  }
  if (!it->second.mesh) {
    error = it->second.error;
    return nullptr;
  }
  return &*it->second.mesh;
}

}  // namespace engine
