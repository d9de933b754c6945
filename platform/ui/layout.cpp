/*
 * Computes the rectangles of interface objects by walking up the parents to the nearest canvas and
 * placing each level inside the one above. One recursive routine serves both layouts: the caller
 * supplies the canvas's rectangle, either its reference size or the whole screen in canvas pixels.
 */
#include "platform/ui/layout.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace engine {

RC_REGISTER_COMPONENT(Canvas, [](auto& k) {
  k.field("referenceSize", &Canvas::referenceSize);
  k.field("sortOrder", &Canvas::sortOrder);
});

RC_REGISTER_COMPONENT(UiRect, [](auto& k) {
  k.field("anchor", &UiRect::anchor);
  k.field("offset", &UiRect::offset);
  k.field("size", &UiRect::size);
});

namespace {

/// Lays `object` out inside the rectangle that `canvasRect` gives its canvas.
template <class CanvasRect>
std::optional<Rect> place(const GameObject& object, const CanvasRect& canvasRect) {
  // The canvas ends the climb, so a UiRect on the same object is not used.
  if (const Canvas* canvas = object.getComponent<Canvas>()) return canvasRect(*canvas);
  const GameObject* parent = object.parent();
  if (!parent) return std::nullopt;
  std::optional<Rect> outer = place(*parent, canvasRect);
  if (!outer) return std::nullopt;
  const UiRect* r = object.getComponent<UiRect>();
  if (!r) return outer;
  // The anchor picks a point in the parent and the offset moves it; the result is the centre. In a
  // 1920 by 1080 parent, a default UiRect has its centre at (960, 540) and its corner at (910,
  // 490).
  float cx = outer->x + outer->width * r->anchor.x + r->offset.x;
  float cy = outer->y + outer->height * r->anchor.y + r->offset.y;
  return Rect{cx - r->size.x / 2, cy - r->size.y / 2, r->size.x, r->size.y};
}

}  // namespace

std::optional<Rect> layoutRect(const GameObject& object) {
  return place(object, [](const Canvas& canvas) {
    return Rect{0, 0, canvas.referenceSize.x, canvas.referenceSize.y};
  });
}

float canvasScale(const Canvas& canvas, ScreenSize screen) {
  float w = canvas.referenceSize.x, h = canvas.referenceSize.y;
  if (w <= 0 || h <= 0 || screen.width <= 0 || screen.height <= 0) return 1;
  // A 3840 by 1080 screen with a 1920 by 1080 reference gives sqrt(2 * 1), about 1.41.
  return std::sqrt((screen.width / w) * (screen.height / h));
}

std::optional<Rect> screenRect(const GameObject& object, ScreenSize screen) {
  const Canvas* canvas = canvasOf(object);
  if (!canvas) return std::nullopt;
  float scale = canvasScale(*canvas, screen);
  // Lay out in canvas pixels over the whole screen, then scale up.
  std::optional<Rect> r = place(object, [&](const Canvas&) {
    // Dividing by the scale here and multiplying below cancel out for the canvas itself, so it
    // covers the screen exactly.
    return Rect{0, 0, screen.width / scale, screen.height / scale};
  });
  if (!r) return std::nullopt;
  return Rect{r->x * scale, r->y * scale, r->width * scale, r->height * scale};
}

const Canvas* canvasOf(const GameObject& object) {
  for (const GameObject* o = &object; o; o = o->parent())
    if (const Canvas* c = o->getComponent<Canvas>()) return c;
  return nullptr;
}

}  // namespace engine
