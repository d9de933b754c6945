#include "platform/ui/joystick.h"

#include <algorithm>
#include <cmath>

#include "platform/core/registry.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"

namespace engine {

void Joystick::grab(float x, float y, const Rect& rect) {
  held_ = true;
  drag(x, y, rect);
}

void Joystick::drag(float x, float y, const Rect& rect) {
  if (!held_) return;
  float radius = std::min(rect.width, rect.height) / 2;
  if (radius <= 0) return;
  float dx = (x - (rect.x + rect.width / 2)) / radius;
  float dy = -(y - (rect.y + rect.height / 2)) / radius;
  float length = std::sqrt(dx * dx + dy * dy);
  if (length > 1) {
    dx /= length;
    dy /= length;
  }
  handleX_ = dx;
  handleY_ = dy;
  feedAxes();
}

void Joystick::release() {
  bool wasHeld = held_;
  held_ = false;
  handleX_ = handleY_ = 0;
  if (wasHeld) feedAxes();
}

void Joystick::feedAxes() {
  if (!hasOwner() || !scene() || !scene()->running()) return;
  // Scene data may hold any number; a dead zone of the whole pad would never move.
  const float dead = std::isfinite(deadZone) ? std::clamp(deadZone, 0.0f, 0.9f) : 0.0f;
  auto axisValue = [dead](float v) {
    // Past the dead zone the value rises from 0, so a small push gives a small value.
    float magnitude = std::fabs(v);
    if (magnitude <= dead) return 0.0f;
    return std::copysign((magnitude - dead) / (1 - dead), v);
  };
  Input& input = engine().system<Input>();
  input.setAxis(InputSource::Joystick, horizontalAxis, axisValue(handleX_));
  input.setAxis(InputSource::Joystick, verticalAxis, axisValue(handleY_));
}

RC_REGISTER_COMPONENT(Joystick, [](auto& k) {
  k.field("horizontalAxis", &Joystick::horizontalAxis);
  k.field("verticalAxis", &Joystick::verticalAxis);
  k.field("deadZone", &Joystick::deadZone);
});

}  // namespace engine
