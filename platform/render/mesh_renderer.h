#pragma once
// What the window front end draws for an object: a mesh (an OBJ file under assets/, or a
// built-in shape) in a material's colour, tinted and sized. Headless, nothing is drawn, but
// a shape name that does not exist is still an error line at creation, so scene checks and
// scenarios catch it.

#include <string>

#include "platform/core/asset.h"
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace engine {

class MeshRenderer : public Component {
 public:
  /// An OBJ file; when set, `shape` is not used.
  Mesh mesh;
  /// A built-in shape ("cube", "cylinder", ...; see render/shapes.h) drawn when `mesh` is
  /// empty; "" draws nothing.
  std::string shape;
  /// A .mtl file whose first material colours the whole mesh; without one, each part of the
  /// mesh keeps the colour its own materials give it (white when none).
  Material material;
  /// Multiplies the colour: red, green, blue, 0 to 1.
  Vec3 color{1, 1, 1};
  /// The mesh's size along the object's own axes.
  Vec3 size{1, 1, 1};

  void onCreate() override;

  /// What is drawn: the mesh's asset path, "#" + the shape's name, or "" for nothing.
  std::string meshKey() const;
};

}  // namespace engine
