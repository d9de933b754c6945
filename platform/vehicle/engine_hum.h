#pragma once
// The truck's engine note: the pitch of the audio source on its object follows the speed of
// its TruckDriving, from `idlePitch` standing still to `topPitch` at top speed (reverse counts
// by its own top speed). Without either component it does nothing.

#include "platform/core/component.h"

namespace engine {

/// Wiring keys: "idlePitch", "topPitch".
class EngineHum : public Component {
 public:
  float idlePitch = 0.8f;
  float topPitch = 1.6f;

  /// The pitch for a speed along the facing, units per second.
  static float pitchFor(float forwardSpeed, float topSpeed, float reverseSpeed, float idlePitch,
                        float topPitch);

  void onFrame() override;
};

}  // namespace engine
