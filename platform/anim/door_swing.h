#pragma once
// Swings a door about its hinge by the state of the Animator on the same object: towards
// `openYaw` while the machine is in "Open", back to where the door stood in the scene in any
// other state. The door object's origin is its hinge. The swing takes `swingSeconds` of scaled
// game time either way, eased at both ends, so a paused game holds the door still.

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace engine {

/// Wiring keys: "door", "openYaw", "swingSeconds".
class DoorSwing : public Component {
 public:
  /// The door, a child placed at its hinge.
  ObjectRef door;
  /// Degrees about the up axis the open door stands turned from its closed place.
  float openYaw = -90;
  /// Seconds from closed to open, and back.
  float swingSeconds = 1;

  void onStart() override;
  void onLateFrame() override;

  /// How far open the door stands, 0 (closed) to 1 (open).
  float openness() const { return openness_; }

 private:
  Quat closed_{};
  bool ready_ = false;
  float openness_ = 0;
};

}  // namespace engine
