#pragma once
// Layout of interface objects: a `Canvas` is the root of a screen of controls; each object
// under it may carry a `UiRect` placing it inside its parent's rectangle. Rectangles are in
// canvas pixels, y pointing down, origin at the canvas's top left corner.
//
// On a screen, a canvas is scaled from its reference size by one factor for both axes, the
// geometric mean of the width and height ratios (so neither a wide nor a tall window makes
// controls huge), and then fills the whole screen: anchors follow the screen's edges while
// sizes and offsets keep their proportions.

#include <cstdint>
#include <optional>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace engine {

class GameObject;

class Canvas : public Component {
 public:
  /// The canvas size in pixels (x = width, y = height; z unused).
  Vec3 referenceSize{1920, 1080, 0};
  /// Canvases are drawn in ascending order: higher ones cover lower ones.
  int32_t sortOrder = 0;
};

class UiRect : public Component {
 public:
  /// Where in the parent's rectangle the object hangs: (0, 0) top left, (1, 1) bottom right.
  Vec3 anchor{0.5f, 0.5f, 0};
  /// Offset of the rectangle's centre from the anchor point, in pixels.
  Vec3 offset{0, 0, 0};
  /// Width and height in pixels.
  Vec3 size{100, 100, 0};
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

/// A screen of `width` by `height` pixels.
struct ScreenSize {
  float width = 0;
  float height = 0;
};

/// Screen pixels per canvas pixel for `canvas` on `screen`.
float canvasScale(const Canvas& canvas, ScreenSize screen);

/// The rectangle of `object` on `screen`, in screen pixels (y down, origin top left);
/// nullopt when the object is on no canvas.
std::optional<Rect> screenRect(const GameObject& object, ScreenSize screen);

/// The nearest canvas at or above `object`, or nullptr.
const Canvas* canvasOf(const GameObject& object);

}  // namespace engine
