#pragma once
// Built-in shapes that a MeshRenderer can draw without a mesh file: blocks for roads and
// buildings, columns, balls and ground tiles. Each fits a box of one unit centred on the
// object's origin (the capsule is two units tall); `MeshRenderer::size` sizes it.

#include <optional>
#include <span>
#include <string_view>

#include "platform/assets/mesh_data.h"

namespace engine {

/// "cube", "sphere", "cylinder", "capsule", "plane" (flat, facing up) and "cone".
std::span<const std::string_view> shapeNames();

/// The shape's mesh, or nullopt for a name that is not a shape.
std::optional<MeshData> builtInShape(std::string_view name);

}  // namespace engine
