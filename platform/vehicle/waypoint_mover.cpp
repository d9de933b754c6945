/*
 * Moves an object along its path by a fixed distance per physics step, carrying what is left at
 * one point on towards the next. onStart caches the body and makes it kinematic; onFixedStep then
 * works out the final position and facing before applying them once. Pausing leaves next_ alone,
 * so resuming continues the same leg.
 */
#include "platform/vehicle/waypoint_mover.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/engine/engine.h"
#include "platform/physics/physics.h"

namespace engine {

size_t WaypointMover::pointCount() const {
  return points.empty() ? positions.size() : points.size();
}

bool WaypointMover::pointAt(size_t i, Vec3& out) {
  if (points.empty()) {
    out = positions[i];
    return true;
  }
  if (GameObject* o = wired(points[i])) {
    out = o->position();
    return true;
  }
  return false;
}

void WaypointMover::onStart() {
  body_.reset(gameObject().getComponent<RigidBody>());
  if (RigidBody* rb = body_.get(); rb && !rb->isKinematic) rb->setKinematic(true);
  if (!points.empty() && !positions.empty())
    engine().log().error("WaypointMover on " + gameObject().path() +
                         ": both points and positions are given; the points are followed");
}

void WaypointMover::onFixedStep() {
  const size_t n = pointCount();
  if (paused_ || finished_ || n == 0) return;
  // The path lists are public and may shrink while the mover runs, so a stale index restarts at
  // the first point.
  if (next_ >= n) next_ = 0;
  GameObject& o = gameObject();
  const Vec3 start = o.position();
  Vec3 at = start;
  Vec3 heading{};
  float travel = speed * engine().time().deltaTime();
  // Several points may be passed in one step; a path whose points all coincide must not spin.
  for (size_t guard = 0; travel > 0 && guard < 2 * n + 2; ++guard) {
    Vec3 target;
    if (!pointAt(next_, target)) {
      // A destroyed marker is skipped, so the car drives on to the next one.
      next_ = (next_ + 1) % n;
      continue;
    }
    // Taking the object's own height makes the distance purely horizontal, so markers above or
    // below the road do not slow the car.
    target.y = at.y;
    Vec3 d = target - at;
    float dist = d.length();
    // A leg of almost no length keeps the previous heading, which avoids dividing by zero.
    if (dist > 1e-6f) heading = d / dist;
    if (dist <= travel) {
      at = target;
      // With 2 units to travel and a point 1.5 ahead, the remaining 0.5 goes towards the next
      // point in the same step.
      travel -= dist;
      if (next_ + 1 < n) {
        ++next_;
      } else if (loop) {
        next_ = 0;
      } else {
        finished_ = true;
        break;
      }
    } else {
      at += heading * travel;
      travel = 0;
    }
  }
  // The heading is either a unit vector or still zero; when zero, the object keeps its rotation.
  Quat facing = heading.length() > 0.5f ? Quat::lookRotation(heading) : o.rotation();
  if (RigidBody* rb = body_.get(); rb && rb->isActiveAndEnabled()) {
    rb->movePosition(at);
    rb->moveRotation(facing);
  } else {
    o.setPosition(at);
    o.setRotation(facing);
  }
}

RC_REGISTER_COMPONENT(WaypointMover, [](auto& k) {
  k.field("points", &WaypointMover::points);
  k.field("positions", &WaypointMover::positions);
  k.field("speed", &WaypointMover::speed);
  k.field("loop", &WaypointMover::loop);
  k.operation("pause", &WaypointMover::pause);
  k.operation("resume", &WaypointMover::resume);
});

}  // namespace engine
