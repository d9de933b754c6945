#pragma once
// The truck's loading ramp: down while the truck stands and nobody drives it, so that an
// animal on foot can walk up into the bed and down again; up while it is driven, so that what
// rides in the bed stays there. Down, its walkable slope counts and the tailgate's wall does
// not; up, the other way round. The ramp swings between the two at `swingSpeed`.

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace engine {

class Collider;
class TruckDriving;
class WalkableSurface;

class TruckRamp : public Component {
 public:
  /// The truck's driving: the ramp is up whenever it drives or the truck still rolls.
  Ref<TruckDriving> driving;
  /// The ramp's model, hinged along its own x axis at its origin; 0 degrees is up.
  ObjectRef hinge;
  /// The ramp's angle about its hinge when down, in degrees.
  float loweredAngle = 115;
  /// Degrees per second of the swing.
  float swingSpeed = 150;
  /// The slope an animal walks on, walkable only while the ramp is all the way down.
  Ref<WalkableSurface> slope;
  /// The wall the raised ramp makes at the back of the bed.
  Ref<Collider> tailgate;

  /// Below this speed (units per second) a truck nobody drives counts as standing.
  static constexpr float kStandingSpeed = 0.5f;

  /// The ramp's angle now: 0 up, `loweredAngle` down.
  float angle() const { return angle_; }
  bool lowered() const { return angle_ == loweredAngle; }

  void onStart() override;
  void onFixedStep() override;

 private:
  bool wantsDown() const;
  void apply();

  float angle_ = 0;
};

}  // namespace engine
