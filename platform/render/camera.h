#pragma once
// Cameras and what they see. The window front end draws from the current camera: the first
// enabled Camera on an active object, in creation order. Showing or hiding a camera object
// (the truck's camera against the follow camera) is how the game switches views.

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
// MeshRenderer has a header of its own now; code that found it here still does.
#include "platform/render/mesh_renderer.h"

namespace engine {

class Camera : public Component {
 public:
  /// Vertical field of view, degrees.
  float fieldOfView = 60;
  /// Near and far clipping distances, units.
  float nearClip = 0.3f;
  float farClip = 1000;

  /// The camera the scene is seen through, or nullptr when none is on.
  static Camera* current(const Scene& scene);
};

/// Keeps its camera object behind a target and looking at it, in the late step after
/// everything has moved. `damping` is how quickly it closes in (per second; 0 snaps), in real
/// time so that the view still settles while the game is paused.
class FollowCamera : public Component {
 public:
  ObjectRef target;
  /// Behind the target along its facing, and above it, units.
  float distance = 8;
  float height = 4;
  float damping = 5;
  /// How far above the target's origin the camera looks.
  float lookHeight = 1;

  void setTarget(GameObject* object) { target.reset(object); }
  void onLateFrame() override;

 private:
  bool placed_ = false;
};

}  // namespace engine
