/*
 * Checks a renderer's shape name at creation and names what it draws through a key. In both, a
 * mesh file wins over a shape.
 */
#include "platform/render/mesh_renderer.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/engine/engine.h"
#include "platform/render/shapes.h"

namespace engine {

// An unknown name is only logged, with the known ones listed; the field keeps it and meshKey still
// returns it.
void MeshRenderer::onCreate() {
  if (!mesh.empty() || shape.empty()) return;
  auto names = shapeNames();
  if (std::find(names.begin(), names.end(), shape) != names.end()) return;
  std::string known;
  for (std::string_view n : names)
    known += (known.empty() ? "" : ", ") + std::string(n);
  engine().log().error(gameObject().path() + "#MeshRenderer field shape: unknown shape \"" + shape +
                       "\" (shapes: " + known + ")");
}

std::string MeshRenderer::meshKey() const {
  if (!mesh.empty()) return mesh.path;
  // The "#" keeps shapes apart from asset paths: "cube" gives "#cube".
  if (!shape.empty()) return "#" + shape;
  return "";
}

RC_REGISTER_COMPONENT(MeshRenderer, [](auto& k) {
  k.field("mesh", &MeshRenderer::mesh);
  k.field("shape", &MeshRenderer::shape);
  k.field("material", &MeshRenderer::material);
  k.field("color", &MeshRenderer::color);
  k.field("size", &MeshRenderer::size);
});

}  // namespace engine
