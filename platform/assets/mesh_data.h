#pragma once
// Mesh files under assets/: Wavefront OBJ text, of which the engine reads the vertex
// positions ("v x y z" lines, optionally followed by a colour "r g b"), the faces
// ("f a b c ..."), and which material each face uses ("mtllib FILE", "usemtl NAME"; colours
// are the "Kd" lines of the .mtl file). Colliders use the points for their outline seen from
// above; the window front end draws the faces in their materials' colours.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace engine {

/// A run of triangles drawn in one material.
struct MeshPart {
  /// The "usemtl" name; "" before the first one.
  std::string material;
  /// Range in `MeshData::triangles`, in indices (three a triangle).
  size_t firstIndex = 0;
  size_t indexCount = 0;
};

struct MeshData {
  std::vector<Vec3> positions;
  /// Per-vertex colours (red, green, blue, 0 to 1) when the file gives them for every
  /// vertex; empty otherwise.
  std::vector<Vec3> colors;
  /// Triangles as indices into `positions` (faces with more corners are fanned).
  std::vector<unsigned> triangles;
  /// The triangles split by material, in file order; covers all of `triangles`.
  std::vector<MeshPart> parts;
  /// The "mtllib" file, relative to the mesh file's folder; "" when none is named.
  std::string materialLibrary;
};

/// Reads an OBJ file; when `folder` is given, only one inside it after links are resolved. On
/// failure returns nullopt and sets `error` to the file, the line and what is wrong with it.
std::optional<MeshData> readMesh(const std::filesystem::path& file, std::string& error,
                                 const std::filesystem::path& folder = {});

/// Reads a .mtl material library: each "newmtl NAME" with its diffuse colour ("Kd r g b";
/// white when absent), in file order; when `folder` is given, only one inside it after links
/// are resolved. On failure returns nullopt and sets `error`.
std::optional<std::vector<std::pair<std::string, Vec3>>> readMaterialColors(
    const std::filesystem::path& file, std::string& error,
    const std::filesystem::path& folder = {});

}  // namespace engine
