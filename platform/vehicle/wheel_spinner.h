#pragma once
// Keeps turning its object (a wheel) about its axle while enabled, in game time, so wheels
// stand still while the game is paused.

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace engine {

class WheelSpinner : public Component {
 public:
  /// Degrees per second; negative turns the other way.
  float speed = 360;
  /// The axle, in the wheel's own frame.
  Vec3 axis{1, 0, 0};

  void onFrame() override;
};

}  // namespace engine
