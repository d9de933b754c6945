#pragma once
// The on-screen joystick: a round pad on a canvas that a finger or the mouse drags. While
// held, it feeds its two named axes ("Horizontal", "Vertical") from the handle's place, each
// -1 to 1 (up is +1 on the vertical axis); let go, the handle springs back and both read 0.
// The window front end routes pointers to it (ui/pointer.h); tests can drive it directly.

#include <string>

#include "platform/core/component.h"
#include "platform/ui/layout.h"

namespace engine {

class Joystick : public Component {
 public:
  std::string horizontalAxis = "Horizontal";
  std::string verticalAxis = "Vertical";
  /// Handle travel below which the axes read 0, as a fraction of the full travel.
  float deadZone = 0.1f;

  /// A pointer grabs the pad at `point` (screen pixels) inside `rect` (its screen rectangle).
  void grab(float x, float y, const Rect& rect);
  /// The held pointer moves; the handle follows, held within the pad's circle.
  void drag(float x, float y, const Rect& rect);
  /// The pointer lets go (also when the pad is disabled or hidden).
  void release();

  bool held() const { return held_; }
  /// The handle's place: x to the right, y up, within the unit circle.
  float handleX() const { return handleX_; }
  float handleY() const { return handleY_; }

  void onDisable() override { release(); }

 private:
  void feedAxes();
  bool held_ = false;
  float handleX_ = 0;
  float handleY_ = 0;
};

}  // namespace engine
