/*
 * Makes a traffic car wait for what blocks its front volume. The trigger callbacks first drop the
 * car's own colliders, then filter by tag and switch the parent's waypoint mover and the wired
 * wheel spinners together. No stopped state is stored: stay calls repeat the stop, and an exit
 * call undoes it. Separately, the frame callback levels the car.
 */
#include "triggers/trafficcontrold.h"

#include <string>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/engine/engine.h"
#include "platform/vehicle/waypoint_mover.h"

// The car's own body can reach into its front volume (a long bonnet, a volume placed too
// close); the car must never wait for itself.
bool trafficcontrold::isOwnCar(const engine::Collider& other) const {
  const engine::GameObject* car = gameObject().parent();
  // Climbs from the collider's object to the root, so a collider nested at any depth under the car
  // counts. Without a parent, `car` is null and nothing matches.
  for (const engine::GameObject* o = &other.gameObject(); o; o = o->parent())
    if (o == car) return true;
  return false;
}

engine::WaypointMover* trafficcontrold::mover() {
  engine::GameObject* car = gameObject().parent();
  if (!car) {
    // Stay calls repeat, so the flag limits this error to one line per component.
    if (!reportedNoCar_) {
      reportedNoCar_ = true;
      engine().log().error("trafficcontrold on " + gameObject().path() +
                           " has no parent: it belongs on a child of the traffic car");
    }
    return nullptr;
  }
  engine::WaypointMover* m = car->getComponent<engine::WaypointMover>();
  if (!m && !reportedNoMover_) {
    reportedNoMover_ = true;
    engine().log().error("trafficcontrold on " + gameObject().path() + ": the car " + car->path() +
                         " has no WaypointMover");
  }
  return m;
}

void trafficcontrold::setTires(bool turning) {
  for (size_t i = 0; i < _tires.size(); ++i)
    if (engine::WheelSpinner* s = wired(_tires[i])) s->setEnabled(turning);
}

void trafficcontrold::stopCar() {
  // The wheels switch even when no mover is found.
  setTires(false);
  if (engine::WaypointMover* m = mover()) m->pause();
}

void trafficcontrold::driveOn() {
  if (engine::WaypointMover* m = mover()) m->resume();
  setTires(true);
}

void trafficcontrold::onTriggerStay(engine::Collider& other) {
  if (isOwnCar(other)) return;
  const engine::GameObject& o = other.gameObject();
  if (o.compareTag("Player")) stopCar();
  if (o.compareTag("traffic")) stopCar();
}

void trafficcontrold::onTriggerExit(engine::Collider& other) {
  if (isOwnCar(other)) return;
  const engine::GameObject& o = other.gameObject();
  if (o.compareTag("Player")) driveOn();
  if (o.compareTag("traffic")) driveOn();
}

void trafficcontrold::onFrame() {
  engine::GameObject* car = gameObject().parent();
  if (!car) return;
  // Pitch and roll become zero: (4, 90, 2) turns into (0, 90, 0).
  car->setEulerAngles({0, car->eulerAngles().y, 0});
}

RC_REGISTER_COMPONENT(trafficcontrold,
                      [](auto& k) { k.field("_tires", &trafficcontrold::_tires); });
