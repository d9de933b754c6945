#pragma once
// Meshes on the graphics card, made once per file or shape and kept for the window's life.
// Files are read through the engine's shared mesh cache (assets/mesh_cache.h), as colliders
// read them. A mesh that cannot be read is reported once and then left out of every frame.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/core/math.h"
#include "platform/render/view.h"

namespace engine {

class Engine;

struct GpuMesh {
  unsigned vertexArray = 0;
  unsigned vertexBuffer = 0;
  int vertexCount = 0;
  Sphere bounds;
};

class GpuMeshes {
 public:
  /// `report` receives one line per unreadable file.
  explicit GpuMeshes(std::function<void(const std::string&)> report);
  ~GpuMeshes();
  GpuMeshes(const GpuMeshes&) = delete;
  GpuMeshes& operator=(const GpuMeshes&) = delete;

  /// The mesh for a `MeshRenderer::meshKey()` of a scene that `engine` runs, or nullptr when
  /// it cannot be drawn.
  const GpuMesh* mesh(const std::string& key, Engine& engine);
  /// The colour of a material file under the game's assets/ (its first material), or nullopt
  /// when it cannot be read.
  std::optional<Vec3> materialColor(const std::string& path, Engine& engine);

  /// Makes the per-instance attributes of every mesh read from `instanceBuffer`.
  void setInstanceBuffer(unsigned instanceBuffer) { instanceBuffer_ = instanceBuffer; }

 private:
  std::optional<GpuMesh> load(const std::string& key, Engine& engine);
  std::function<void(const std::string&)> report_;
  // Keyed by the game's folder too: a restarted game may have another.
  std::map<std::pair<std::filesystem::path, std::string>, std::optional<GpuMesh>> meshes_;
  std::map<std::pair<std::filesystem::path, std::string>, std::optional<Vec3>> materials_;
  unsigned instanceBuffer_ = 0;
};

}  // namespace engine
