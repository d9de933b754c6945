#pragma once
// Mesh files under assets/: Wavefront OBJ text, of which the engine reads the vertex
// positions ("v x y z" lines) and the faces ("f a b c ..."). Colliders use the points for
// their outline seen from above; the window front end draws the faces.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace engine {

struct MeshData {
  std::vector<Vec3> positions;
  /// Triangles as indices into `positions` (faces with more corners are fanned).
  std::vector<unsigned> triangles;
};

/// Reads an OBJ file. On failure returns nullopt and sets `error` to the file, the line and
/// what is wrong with it.
std::optional<MeshData> readMesh(const std::filesystem::path& file, std::string& error);

}  // namespace engine
