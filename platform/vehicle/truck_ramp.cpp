/*
 * Keeps one angle and carries it to the hinge model, the walkable slope and the tailgate wall
 * through a single apply step, so the three change together. The start snaps the angle to its
 * target; later fixed steps ease it there and write nothing once it has arrived.
 */
#include "platform/vehicle/truck_ramp.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/engine/engine.h"
#include "platform/physics/physics.h"
#include "platform/physics/walkable_surface.h"
#include "platform/vehicle/truck_driving.h"

namespace engine {

bool TruckRamp::wantsDown() const {
  const TruckDriving* truck = driving.get();
  if (!truck) return true;  // a truck nobody can drive is a loading bay
  // A truck whose controls have just hidden is still braking, so the ramp waits for the speed to
  // drop in either direction.
  return !truck->driving() && std::fabs(truck->forwardSpeed()) < kStandingSpeed;
}

// A level begins with the ramp where it belongs, not with a swing in the first second.
void TruckRamp::onStart() {
  angle_ = wantsDown() ? loweredAngle : 0;
  apply();
}

void TruckRamp::onFixedStep() {
  const float target = wantsDown() ? loweredAngle : 0;
  if (angle_ == target) return;
  const float swing = swingSpeed * engine().time().fixedDeltaTime();
  // Clamping lands exactly on the target, which the equality tests here and in lowered() rely on:
  // a 3 degree step from 114 gives 115, not 117.
  angle_ = target > angle_ ? std::min(target, angle_ + swing) : std::max(target, angle_ - swing);
  apply();
}

void TruckRamp::apply() {
  if (GameObject* model = hinge.get()) model->setLocalRotation(Quat::angleAxis(angle_, {1, 0, 0}));
  // Mid-swing counts as not lowered: the wall goes only on the last step down and returns on the
  // first step up.
  if (WalkableSurface* walkable = slope.get()) walkable->setEnabled(lowered());
  if (Collider* wall = tailgate.get()) wall->setEnabled(!lowered());
}

RC_REGISTER_COMPONENT(TruckRamp, [](auto& k) {
  k.field("driving", &TruckRamp::driving);
  k.field("hinge", &TruckRamp::hinge);
  k.field("loweredAngle", &TruckRamp::loweredAngle);
  k.field("swingSpeed", &TruckRamp::swingSpeed);
  k.field("slope", &TruckRamp::slope);
  k.field("tailgate", &TruckRamp::tailgate);
});

}  // namespace engine
