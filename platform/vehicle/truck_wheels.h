#pragma once
// Rolls the truck's wheels with its driving: while the truck moves, each wheel's spinner runs
// at the turn that rolls a wheel of `radius` along the ground at the truck's speed (forward
// turns positive, reversing turns them back); once the truck stands, the spinners stop, so a
// parked or held truck's wheels stand still. The speed is the TruckDriving's on this object.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace engine {

class TruckDriving;
class WheelSpinner;

/// Wiring keys: "wheels" (the wheels' spinners), "radius".
class TruckWheels : public Component {
 public:
  std::vector<Ref<WheelSpinner>> wheels;
  /// Radius of the wheels, units.
  float radius = 0.5f;
  /// Below this speed (units per second) the truck counts as standing.
  static constexpr float kStandingSpeed = 0.05f;

  void onStart() override;
  void onFrame() override;

 private:
  Ref<TruckDriving> driving_;
};

}  // namespace engine
