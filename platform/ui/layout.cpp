#include "platform/ui/layout.h"

#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace engine {

RC_REGISTER_COMPONENT(Canvas, [](auto& k) {
  k.field("referenceSize", &Canvas::referenceSize);
  k.field("sortOrder", &Canvas::sortOrder);
});

RC_REGISTER_COMPONENT(UiRect, [](auto& k) {
  k.field("anchor", &UiRect::anchor);
  k.field("pivot", &UiRect::pivot);
  k.field("offset", &UiRect::offset);
  k.field("size", &UiRect::size);
});

std::optional<Rect> layoutRect(const GameObject& object) {
  if (const Canvas* canvas = object.getComponent<Canvas>())
    return Rect{0, 0, canvas->referenceSize.x, canvas->referenceSize.y};
  const GameObject* parent = object.parent();
  if (!parent) return std::nullopt;
  std::optional<Rect> outer = layoutRect(*parent);
  if (!outer) return std::nullopt;
  const UiRect* r = object.getComponent<UiRect>();
  if (!r) return outer;
  float px = outer->x + outer->width * r->anchor.x + r->offset.x;
  float py = outer->y + outer->height * r->anchor.y + r->offset.y;
  return Rect{px - r->size.x * r->pivot.x, py - r->size.y * r->pivot.y, r->size.x, r->size.y};
}

}  // namespace engine
