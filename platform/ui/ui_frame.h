#pragma once
// What the interface shows this frame, worked out by the engine so that headless tests can
// check it: every visible control of every active canvas, in drawing order (canvases by
// sort order, then each canvas's objects depth first), each with its screen rectangle and
// the state it is drawn in. The window front end only paints the list (with Dear ImGui).

#include <vector>

#include "platform/core/math.h"
#include "platform/ui/layout.h"
#include "platform/ui/rich_text.h"

namespace engine {

class GameObject;
class Scene;
class UiPointers;

enum class UiItemKind {
  /// A filled rectangle: an Image, drawn to `fill` of its width from the left.
  Image,
  /// A pressable control; drawn from its Image when it has one, otherwise in a default look.
  Button,
  /// A bar filled to `fill`, with a handle.
  Slider,
  /// The on-screen joystick's pad, with its handle at (`handleX`, `handleY`).
  Joystick,
  /// Text runs, centred in the rectangle; sizes already in screen pixels.
  Text,
};

struct UiItem {
  UiItemKind kind = UiItemKind::Image;
  const GameObject* object = nullptr;
  /// Screen pixels, y down.
  Rect rect;
  Vec3 color{1, 1, 1};
  /// 0 (clear) to 1 (solid): the colour's alpha.
  float alpha = 1;
  float fill = 1;
  /// Buttons: greyed out when not interactable; hovered and pressed by a pointer.
  bool interactable = true;
  bool hovered = false;
  bool pressed = false;
  float handleX = 0;
  float handleY = 0;
  std::vector<TextRun> runs{};
};

/// The interface of `scene` on a screen of `screen` pixels. `pointers`, when given, marks the
/// hovered and pressed buttons.
std::vector<UiItem> buildUiFrame(const Scene& scene, ScreenSize screen,
                                 const UiPointers* pointers = nullptr);

}  // namespace engine
