#pragma once
// What one frame of the 3D view draws, worked out without a graphics library: the active
// camera's matrices, the scene's look, and the visible mesh renderers gathered into batches
// of one mesh in one material, so that each batch is one draw call. Renderers whose bounds
// lie outside the camera's view, or wholly beyond the fog's end (where everything has the
// sky's colour), are left out.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/render_settings.h"
#include "platform/render/view.h"

namespace engine {

class Scene;

struct DrawInstance {
  Mat4 model;
  Vec3 tint{1, 1, 1};
};

struct DrawBatch {
  /// `MeshRenderer::meshKey()`: an asset path or "#shape".
  std::string mesh;
  /// The material asset path; "" for the mesh's own colours.
  std::string material;
  std::vector<DrawInstance> instances;
};

struct DrawList {
  Mat4 view;
  Mat4 projection;
  Vec3 cameraPosition;
  WorldLook look;
  /// In order of mesh key, then material: the same scene always gives the same list.
  std::vector<DrawBatch> batches;
  /// Renderers left out because the camera does not see them (or fog hides them).
  int culled = 0;
};

/// The bounds of a mesh in its own space, or nullopt when it cannot be drawn (a missing
/// file); such renderers are left out.
using MeshBounds = std::function<std::optional<Sphere>(const std::string& meshKey)>;

/// The frame seen through the scene's current camera at `aspect` (width / height); nullopt
/// when no camera is on.
std::optional<DrawList> buildDrawList(const Scene& scene, float aspect, const MeshBounds& bounds);

/// The smallest sphere around `points` found cheaply (centre of the bounding box).
Sphere boundingSphere(const std::vector<Vec3>& points);

}  // namespace engine
