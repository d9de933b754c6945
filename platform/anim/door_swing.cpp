/*
 * Moves a single openness value at a steady rate each late frame and turns it into a hinge angle
 * through an easing curve. Each pose is built from the closed rotation taken at start, so turns
 * don't add up over frames.
 */
#include "platform/anim/door_swing.h"

#include <algorithm>

#include "platform/anim/animation.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/engine/engine.h"

namespace engine {

void DoorSwing::onStart() {
  GameObject* hinge = door.get();
  if (!hinge) {
    engine().log().error(gameObject().path() + ": DoorSwing has no door to swing");
    return;
  }
  closed_ = hinge->localRotation();
  ready_ = true;
}

void DoorSwing::onLateFrame() {
  GameObject* hinge = door.get();
  if (!ready_ || !hinge) return;
  const Animator* machine = gameObject().getComponent<Animator>();
  const bool open = machine && machine->currentState() == "Open";
  // A swingSeconds of zero or less gives a full step, so the door reaches either end in one frame
  // and nothing divides by zero.
  const float step = swingSeconds > 0 ? engine().time().deltaTime() / swingSeconds : 1;
  openness_ = std::clamp(openness_ + (open ? step : -step), 0.0f, 1.0f);
  // Smoothstep, flat at both ends: openness 0.25 eases to 0.15625, about -14 degrees of a -90
  // degree swing.
  const float eased = openness_ * openness_ * (3 - 2 * openness_);
  hinge->setLocalRotation(closed_ * Quat::fromYaw(openYaw * eased));
}

RC_REGISTER_COMPONENT(DoorSwing, [](auto& k) {
  k.field("door", &DoorSwing::door);
  k.field("openYaw", &DoorSwing::openYaw);
  k.field("swingSeconds", &DoorSwing::swingSeconds);
});

}  // namespace engine
