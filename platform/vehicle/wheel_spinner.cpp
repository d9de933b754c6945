/*
 * Turns the wheel by its speed times the frame's game time, leaving it untouched when time, speed
 * or axis is zero.
 */
#include "platform/vehicle/wheel_spinner.h"

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/engine/engine.h"

namespace engine {

void WheelSpinner::onFrame() {
  float dt = engine().time().deltaTime();
  if (dt <= 0 || speed == 0 || axis.length() < 1e-6f) return;
  GameObject& o = gameObject();
  // Multiplying on the right turns about the wheel's own axis; 360 degrees per second over 0.02 s
  // adds 7.2 degrees.
  o.setLocalRotation(o.localRotation() * Quat::angleAxis(speed * dt, axis));
}

RC_REGISTER_COMPONENT(WheelSpinner, [](auto& k) {
  k.field("speed", &WheelSpinner::speed);
  k.field("axis", &WheelSpinner::axis);
});

}  // namespace engine
