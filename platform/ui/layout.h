#pragma once
// Layout of interface objects: a `Canvas` is the root of a screen of controls; each object
// under it may carry a `UiRect` placing it inside its parent's rectangle. Rectangles are in
// canvas pixels, y pointing down, origin at the canvas's top left corner; the canvas is
// scaled to the window by the front end.

#include <cstdint>
#include <optional>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace engine {

class GameObject;

class Canvas : public Component {
 public:
  /// The canvas size in pixels (x = width, y = height).
  Vec2 referenceSize{1920, 1080};
  /// Canvases are drawn in ascending order: higher ones cover lower ones.
  int32_t sortOrder = 0;
};

class UiRect : public Component {
 public:
  /// Where in the parent's rectangle the object hangs: (0, 0) top left, (1, 1) bottom right.
  Vec2 anchor{0.5f, 0.5f};
  /// Which point of the object's own rectangle hangs there, in fractions of its size:
  /// (0.5, 0.5) its centre, (0, 0) its top left corner.
  Vec2 pivot{0.5f, 0.5f};
  /// Offset of the pivot from the anchor point, in pixels.
  Vec2 offset{0, 0};
  /// Width and height in pixels.
  Vec2 size{100, 100};
};

struct Rect {
  float x = 0;  // left
  float y = 0;  // top
  float width = 0;
  float height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

/// The canvas rectangle of `object`: its `UiRect` placed in its parent's rectangle, up to the
/// nearest `Canvas` (whose rectangle is its reference size). An object without a `UiRect`
/// fills its parent. nullopt when the object is on no canvas.
std::optional<Rect> layoutRect(const GameObject& object);

}  // namespace engine
