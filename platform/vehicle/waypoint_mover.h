#pragma once
// Drives an object (a traffic car) along a path of points at a steady speed, facing the way it
// goes. The path is `points` (objects, read where they are each step) or, when that is empty,
// `positions` (fixed world points); the height of the object is kept. With `loop` the path
// closes from the last point back to the first; without, the mover stops at the last.
//
// With a RigidBody on the object the mover moves it kinematically (the body is made
// kinematic at start), so what it meets gets trigger reports and is pushed aside; without
// one it places the object directly.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace engine {

class RigidBody;

class WaypointMover : public Component {
 public:
  std::vector<ObjectRef> points;
  std::vector<Vec3> positions;
  /// Units per second.
  float speed = 4;
  bool loop = true;

  /// Stops on the path until resumed.
  void pause() { paused_ = true; }
  /// Drives on from where it stopped.
  void resume() { paused_ = false; }
  bool paused() const { return paused_; }
  /// Reached the last point of a path that does not loop.
  bool finished() const { return finished_; }
  /// The point it is heading for.
  size_t nextPoint() const { return next_; }

  void onStart() override;
  void onFixedStep() override;

 private:
  size_t pointCount() const;
  bool pointAt(size_t i, Vec3& out);
  bool paused_ = false;
  bool finished_ = false;
  size_t next_ = 0;
  bool reportedEmpty_ = false;
  Ref<RigidBody> body_;
};

}  // namespace engine
