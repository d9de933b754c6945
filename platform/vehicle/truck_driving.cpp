#include "platform/vehicle/truck_driving.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"

namespace engine {

namespace {

/// Moves `value` towards `target` by at most `step`.
float approach(float value, float target, float step) {
  if (value < target) return std::min(value + step, target);
  return std::max(value - step, target);
}

// The facing on the ground plane, ignoring pitch and roll: yaw 0 gives +z and yaw 90 gives +x.
Vec3 flatForward(const GameObject& o) {
  float yaw = yawOf(o.rotation()) * kDegToRad;
  return {std::sin(yaw), 0, std::cos(yaw)};
}

/// "Horizontal" with the turn keys held on top. A and D stay out of the axis itself because
/// walkers read that axis and count A and D only as presses; at the wheel they steer for as
/// long as they are held. Opposite keys cancel as Left and Right do, and the sum is held to
/// the axis's own range, so a key never steers harder than full lock.
float steering(const Input& input) {
  float keys = (input.keyHeld(Key::D) ? 1.0f : 0.0f) - (input.keyHeld(Key::A) ? 1.0f : 0.0f);
  return std::clamp(input.axis("Horizontal") + keys, -1.0f, 1.0f);
}

}  // namespace

RigidBody* TruckDriving::body() const {
  // The body is looked up on first use and then kept; while none is found, each call tries again.
  if (!body_ && hasOwner()) body_.reset(gameObject().getComponent<RigidBody>());
  return body_.get();
}

bool TruckDriving::controlsShowing() const {
  // An unwired field and a lost object differ: the first leaves the truck answering, while a wired
  // reference that yields no object counts as not showing.
  if (!controls.wasSet()) return true;
  GameObject* c = controls.get();
  return c && c->activeInHierarchy();
}

bool TruckDriving::driving() const {
  RigidBody* rb = body();
  return isActiveAndEnabled() && rb && rb->isActiveAndEnabled() && !rb->isKinematic &&
         controlsShowing();
}

float TruckDriving::forwardSpeed() const {
  RigidBody* rb = body();
  return rb ? dot(rb->velocity(), flatForward(gameObject())) : 0.0f;
}

void TruckDriving::onStart() {
  if (!body())
    engine().log().error("TruckDriving on " + gameObject().path() +
                         " needs a RigidBody on the same object; the truck will not move");
}

void TruckDriving::onFixedStep() {
  RigidBody* rb = body();
  if (!rb || !rb->isActiveAndEnabled() || rb->isKinematic) return;
  const float dt = engine().time().deltaTime();
  float throttle = 0, steer = 0;
  bool answering = controlsShowing();
  if (answering) {
    Input& input = engine().system<Input>();
    throttle = input.axis("Vertical");
    steer = steering(input);
  }

  Vec3 forward = flatForward(gameObject());
  Vec3 right{forward.z, 0, -forward.x};
  Vec3 v = rb->velocity();
  float speed = dot(v, forward);
  float side = dot(v, right);

  if (!answering) {
    speed = approach(speed, 0, braking * dt);
  } else if (throttle > 0) {
    if (speed < 0)
      speed = approach(speed, 0, braking * throttle * dt);
    else
      speed = approach(speed, std::max(speed, topSpeed), acceleration * throttle * dt);
    speed = std::min(speed, std::max(topSpeed, 0.0f));
  } else if (throttle < 0) {
    if (speed > 0)
      speed = approach(speed, 0, braking * -throttle * dt);
    else
      speed = approach(speed, -std::max(reverseSpeed, 0.0f), acceleration * -throttle * dt);
  } else {
    speed = approach(speed, 0, rolling * dt);
  }
  side *= 1.0f - std::clamp(grip, 0.0f, 1.0f);

  float lock = fullSteerSpeed > 0 ? std::clamp(std::fabs(speed) / fullSteerSpeed, 0.0f, 1.0f)
                                  : (speed != 0 ? 1.0f : 0.0f);
  float turn = steeringRate * steer * lock * (speed < 0 ? -1.0f : 1.0f);
  // Velocity is set rather than pushed: the solver still resolves contacts after it, and a
  // set speed cannot overshoot or wobble at any frame rate.
  rb->setVelocity(forward * speed + right * side);
  rb->setAngularVelocity(turn);
}

RC_REGISTER_COMPONENT(TruckDriving, [](auto& k) {
  k.field("controls", &TruckDriving::controls);
  k.field("topSpeed", &TruckDriving::topSpeed);
  k.field("reverseSpeed", &TruckDriving::reverseSpeed);
  k.field("acceleration", &TruckDriving::acceleration);
  k.field("braking", &TruckDriving::braking);
  k.field("rolling", &TruckDriving::rolling);
  k.field("steeringRate", &TruckDriving::steeringRate);
  k.field("fullSteerSpeed", &TruckDriving::fullSteerSpeed);
  k.field("grip", &TruckDriving::grip);
});

}  // namespace engine
