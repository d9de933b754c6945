#pragma once
// The autopilot: scenario verbs that play a level through the same input axes a player uses.
//
//   drive-to PATH [SECONDS]   steers the truck (the TruckDriving that can drive now)
//   walk-to PATH [SECONDS]    steers the player's walker (a registered walker kind)
//
// Each frame it reads where the steered object is and sets "Vertical" and "Horizontal" from
// the Script input source, never moving anything itself, until a collider of the steered
// object touches a collider of the object at PATH, or the time (60 s unless given) runs out,
// which fails with where it got to. The axes are released when the verb ends.
//
// It heads straight for the target unless the steered object carries RoutePoints: then it
// passes each of their points in order first.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace engine {

class Collider;
class GameObject;
class PhysicsWorld;

/// A route for the autopilot on the object it steers: points passed in order before the
/// target. With `target` wired, the route is only for trips to that object; a route without
/// one serves any trip that has no route of its own.
class RoutePoints : public Component {
 public:
  std::vector<ObjectRef> points;
  ObjectRef target;
  /// A point counts as passed within this distance on the ground plane, units.
  float radius = 2;
};

namespace autopilot {

/// The signed turn (degrees, positive to the right, in (-180, 180]) from a facing of
/// `yawDegrees` at `from` to the direction of `to`, on the ground plane.
float headingError(Vec3 from, float yawDegrees, Vec3 to);

struct Axes {
  float vertical = 0;
  float horizontal = 0;
};

/// A truck's axes: steer in proportion to the error, slow for sharp turns and brake when
/// too fast for one. `speed` is its forward speed.
Axes steerTruck(float errorDegrees, float speed);

/// A walker's axes: it turns only on a push beyond 0.8, so a turn is a full push outside
/// `deadBand` degrees; it walks while roughly facing the aim, and turns on the spot when not.
Axes steerWalker(float errorDegrees, float deadBand);

/// Every collider on `o` and below it, enabled or not.
void collidersBelow(const GameObject& o, std::vector<Collider*>& out);

/// Whether any enabled collider on `a` or below it overlaps one on `b` or below it.
bool touching(PhysicsWorld& world, const GameObject& a, const GameObject& b);

}  // namespace autopilot
}  // namespace engine
