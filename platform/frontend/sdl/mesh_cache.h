#pragma once
// Meshes on the graphics card, loaded once per file or shape and kept for the window's life.
// A mesh that cannot be read is reported once and then left out of every frame.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/core/math.h"
#include "platform/render/view.h"

namespace engine {

struct GpuMesh {
  unsigned vertexArray = 0;
  unsigned vertexBuffer = 0;
  int vertexCount = 0;
  Sphere bounds;
};

class MeshCache {
 public:
  /// `assets` is the assets/ folder; `report` receives one line per unreadable file.
  MeshCache(std::filesystem::path assets, std::function<void(const std::string&)> report);
  ~MeshCache();
  MeshCache(const MeshCache&) = delete;
  MeshCache& operator=(const MeshCache&) = delete;

  /// The mesh for a `MeshRenderer::meshKey()`, or nullptr when it cannot be drawn.
  const GpuMesh* mesh(const std::string& key);
  /// The colour of a material file (its first material), or nullopt when it cannot be read.
  std::optional<Vec3> materialColor(const std::string& path);

  /// Makes the per-instance attributes of every mesh read from `instanceBuffer`.
  void setInstanceBuffer(unsigned instanceBuffer) { instanceBuffer_ = instanceBuffer; }

 private:
  std::optional<GpuMesh> load(const std::string& key);
  std::filesystem::path assets_;
  std::function<void(const std::string&)> report_;
  std::map<std::string, std::optional<GpuMesh>> meshes_;
  std::map<std::string, std::optional<Vec3>> materials_;
  unsigned instanceBuffer_ = 0;
};

}  // namespace engine
