#pragma once
// The truck's driving model: an arcade car on the truck's RigidBody. "Vertical" above 0 is the
// throttle; below 0 it brakes while the truck rolls forward and then reverses; "Horizontal"
// steers, and so do the turn keys A and D while held (added to the axis, within its range),
// more the faster the truck goes and mirrored in reverse, as a car does. Sideways speed is
// taken away each step (the tyres grip), so a straight line stays straight.
//
// It drives only while its controls are showing: `controls` (the on-screen driving controls)
// active in the hierarchy, or always when that field is left unwired; and never while the
// body is held kinematic. When it does not drive, it brakes to a stop.

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace engine {

class RigidBody;

class TruckDriving : public Component {
 public:
  /// The on-screen driving controls; unwired means the truck always answers the axes.
  ObjectRef controls;
  /// Units per second, forward and in reverse.
  float topSpeed = 14;
  float reverseSpeed = 5;
  /// Gain of speed under full throttle, units per second squared.
  float acceleration = 6;
  /// Loss of speed under full brake, and when rolling with no throttle.
  float braking = 14;
  float rolling = 2;
  /// Turning rate at full lock, degrees per second, reached from `fullSteerSpeed` on.
  float steeringRate = 70;
  float fullSteerSpeed = 3;
  /// Share of sideways speed the tyres take away each step (1: none is left).
  float grip = 1;

  /// Answering the axes and turn keys now: enabled on an active object, controls showing, body
  /// not held.
  bool driving() const;
  /// Speed along the truck's facing (negative in reverse), units per second.
  float forwardSpeed() const;

  void onStart() override;
  void onFixedStep() override;

 private:
  RigidBody* body() const;
  bool controlsShowing() const;
  mutable Ref<RigidBody> body_;
};

}  // namespace engine
