/*
 * Each frame, sets the pitch of the object's audio source from its truck's signed forward speed.
 * Both components are looked up every frame, so either may be added later.
 */
#include "platform/vehicle/engine_hum.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/vehicle/truck_driving.h"

namespace engine {

float EngineHum::pitchFor(float forwardSpeed, float topSpeed, float reverseSpeed, float idlePitch,
                          float topPitch) {
  float top = forwardSpeed >= 0 ? topSpeed : reverseSpeed;
  // At the default settings, 7 of 14 units per second is a share of 0.5 and gives 0.8 + 0.8 * 0.5
  // = 1.2. Speeds past the top are held at a share of 1, and a top speed of 0 or less leaves the
  // idle pitch.
  float share = top > 0 ? std::clamp(std::fabs(forwardSpeed) / top, 0.0f, 1.0f) : 0.0f;
  return idlePitch + (topPitch - idlePitch) * share;
}

void EngineHum::onFrame() {
  auto* source = gameObject().getComponent<AudioSource>();
  auto* driving = gameObject().getComponent<TruckDriving>();
  if (!source || !driving) return;
  source->pitch = pitchFor(driving->forwardSpeed(), driving->topSpeed, driving->reverseSpeed,
                           idlePitch, topPitch);
}

RC_REGISTER_COMPONENT(EngineHum, [](auto& k) {
  k.field("idlePitch", &EngineHum::idlePitch);
  k.field("topPitch", &EngineHum::topPitch);
});

}  // namespace engine
