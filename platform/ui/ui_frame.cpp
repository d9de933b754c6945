/*
 * Turns the scene's canvases into a flat list of draw items. buildUiFrame picks and sorts the
 * outermost canvases, then a Builder walks each one's object tree, appending to one shared list.
 * Position in that list is the drawing order, so a parent's items come before its children's.
 * Items point at their scene objects without owning them, so a list must not outlive those
 * objects.
 */
#include "platform/ui/ui_frame.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/joystick.h"
#include "platform/ui/pointer.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace engine {

namespace {

Vec3 rgbOf(Color c) {
  return {c.r, c.g, c.b};
}

struct Builder {
  ScreenSize screen;
  const UiPointers* pointers;
  std::vector<UiItem> items;

  // Appends this object's own items, then recurses into its children. An inactive object, or one
  // without a screen rectangle, ends the walk here, so its whole subtree is left out.
  void object(const GameObject& o, float scale) {
    if (!o.activeInHierarchy()) return;
    std::optional<Rect> rect = screenRect(o, screen);
    if (!rect) return;
    const auto* image = o.getComponent<Image>();
    const auto* button = o.getComponent<Button>();
    // A disabled component is treated as absent: a button whose Image is disabled still appears,
    // in the default look.
    if (image && !image->enabled()) image = nullptr;
    if (button && !button->enabled()) button = nullptr;
    if (image || button) {
      // An object with both Image and Button gives a single item of kind Button, so its rectangle
      // is not painted twice.
      UiItem item{
          .kind = button ? UiItemKind::Button : UiItemKind::Image, .object = &o, .rect = *rect};
      if (image) {
        item.color = rgbOf(image->color);
        item.alpha = image->color.a;
        item.fill = image->fillAmount();
      } else {
        // Without an Image, only the colour needs setting; alpha and fill keep their default of 1.
        item.color = {0.95f, 0.95f, 0.95f};
      }
      if (button) {
        item.interactable = button->interactable;
        if (pointers) {
          item.hovered = pointers->hovers(*button);
          item.pressed = pointers->presses(*button);
        }
      }
      items.push_back(std::move(item));
    }
    if (const auto* slider = o.getComponent<Slider>(); slider && slider->enabled())
      items.push_back(
          {.kind = UiItemKind::Slider, .object = &o, .rect = *rect, .fill = slider->value()});
    if (const auto* stick = o.getComponent<Joystick>(); stick && stick->enabled())
      items.push_back({.kind = UiItemKind::Joystick,
                       .object = &o,
                       .rect = *rect,
                       .handleX = stick->handleX(),
                       .handleY = stick->handleY()});
    // Font sizes are in canvas pixels, so they are multiplied by the canvas scale: size 24 at
    // scale 1.5 gives runs of 36 screen pixels. Empty text adds no item.
    if (const auto* text = o.getComponent<Text>(); text && text->enabled() && !text->text.empty())
      items.push_back({.kind = UiItemKind::Text,
                       .object = &o,
                       .rect = *rect,
                       .color = rgbOf(text->color),
                       .alpha = text->color.a,
                       .runs = parseRichText(text->text, static_cast<float>(text->fontSize) * scale,
                                             rgbOf(text->color))});
    for (const auto& child : o.children())
      object(*child, scale);
  }
};

}  // namespace

std::vector<UiItem> buildUiFrame(const Scene& scene, ScreenSize screen,
                                 const UiPointers* pointers) {
  // Top-most canvases: a canvas inside another is laid out as part of it.
  std::vector<const Canvas*> canvases;
  for (Component* c : scene.components())
    if (auto* canvas = dynamic_cast<const Canvas*>(c); canvas && canvas->isActiveAndEnabled()) {
      const GameObject* parent = canvas->gameObject().parent();
      // A canvas with another canvas above it is reached by the recursion from the outer one;
      // listing it here too would draw it twice.
      if (!parent || !canvasOf(*parent)) canvases.push_back(canvas);
    }
  // The sort must be stable so that canvases with equal sortOrder keep their scene order from
  // frame to frame.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
  Builder builder{screen, pointers, {}};
  for (const Canvas* canvas : canvases)
    builder.object(canvas->gameObject(), canvasScale(*canvas, screen));
  // The list is a member of the local builder, not a local itself, so without std::move it would
  // be copied.
  return std::move(builder.items);
}

}  // namespace engine
