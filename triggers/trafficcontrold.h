#pragma once
// A traffic car's front volume: the car stops while the player's truck ("Player") or another
// traffic car ("traffic") is inside, and drives on when it leaves. The volume sits on a child
// of the car; the car (its parent) carries the waypoint mover. Every frame the car is set
// upright again, keeping its heading.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/physics/physics.h"
#include "platform/vehicle/wheel_spinner.h"

namespace engine {
class WaypointMover;
}

class trafficcontrold : public engine::Component {
 public:
  /// The car's wheel spinners.
  std::vector<engine::Ref<engine::WheelSpinner>> _tires;

  void onTriggerStay(engine::Collider& other) override;
  void onTriggerExit(engine::Collider& other) override;
  void onFrame() override;

 private:
  bool isOwnCar(const engine::Collider& other) const;
  engine::WaypointMover* mover();
  void setTires(bool turning);
  void stopCar();
  void driveOn();

  bool reportedNoCar_ = false;
  bool reportedNoMover_ = false;
};
