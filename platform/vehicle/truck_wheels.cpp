/*
 * Converts the truck's forward speed into a spin rate and hands it to each wired WheelSpinner,
 * which does the turning. The truck is looked up once at start, so it must be on the object by
 * then. Wheels are stopped by disabling their spinners.
 */
#include "platform/vehicle/truck_wheels.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/engine/engine.h"
#include "platform/vehicle/truck_driving.h"
#include "platform/vehicle/wheel_spinner.h"

namespace engine {

void TruckWheels::onStart() {
  driving_.reset(gameObject().getComponent<TruckDriving>());
  if (!driving_)
    engine().log().error("TruckWheels on " + gameObject().path() +
                         " needs a TruckDriving on the same object; the wheels will not turn");
  if (radius <= 0)
    engine().log().error("TruckWheels on " + gameObject().path() + ": radius " +
                         std::to_string(radius) + " is not above 0; the wheels will not turn");
}

void TruckWheels::onFrame() {
  TruckDriving* truck = driving_.get();
  float speed = truck && radius > 0 ? truck->forwardSpeed() : 0.0f;
  bool rolling = std::abs(speed) >= kStandingSpeed;
  // Speed over radius is radians per second: 1 unit per second on radius 0.5 is 2 radians, about
  // 115 degrees. A radius of 0 makes this NaN, but speed is then 0, so rolling is false and the
  // value is not used.
  float degreesPerSecond = speed / radius / kDegToRad;
  for (const Ref<WheelSpinner>& wheel : wheels) {
    WheelSpinner* spinner = wired(wheel);
    if (!spinner) continue;
    if (rolling) spinner->speed = degreesPerSecond;
    // The enabled state is written only when it changes, not on every frame.
    if (spinner->enabled() != rolling) spinner->setEnabled(rolling);
  }
}

RC_REGISTER_COMPONENT(TruckWheels, [](auto& k) {
  k.field("wheels", &TruckWheels::wheels);
  k.field("radius", &TruckWheels::radius);
});

}  // namespace engine
