/*
 * Picks the camera a frame is drawn from by scanning the scene's components, and moves a following
 * camera in the late step. The follower works out a spot behind and above its target, closes part
 * of the gap to it, then turns towards a point above the target's origin.
 */
#include "platform/render/camera.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/engine/engine.h"

namespace engine {

Camera* Camera::current(const Scene& scene) {
  for (Component* c : scene.components())
    if (auto* cam = dynamic_cast<Camera*>(c); cam && cam->isActiveAndEnabled()) return cam;
  return nullptr;
}

void FollowCamera::onLateFrame() {
  // No target yet is normal: the game points the camera once the level has picked one.
  GameObject* t = target.get();
  if (!t) return;
  float yaw = yawOf(t->rotation()) * kDegToRad;
  // Only yaw counts, so a target that pitches or rolls doesn't swing the camera. At yaw 0 this is
  // (0, 0, -1).
  Vec3 behind{-std::sin(yaw), 0, -std::cos(yaw)};
  Vec3 focus = t->position() + Vec3{0, lookHeight, 0};
  Vec3 wanted = t->position() + behind * distance + Vec3{0, height, 0};
  GameObject& self = gameObject();
  float dt = engine().time().unscaledDeltaTime();
  Vec3 at = wanted;
  // The first placement jumps straight to the wanted spot; easing starts with the next one.
  if (placed_ && damping > 0) {
    // Exponential closing: the same path whatever the frame rate.
    float keep = std::exp(-damping * dt);
    // With damping 5 and dt 0.1, keep is about 0.61, so 39% of the gap closes.
    at = wanted + (self.position() - wanted) * keep;
  }
  placed_ = true;
  self.setPosition(at);
  self.lookAt(focus);
}

RC_REGISTER_COMPONENT(Camera, [](auto& k) {
  k.field("fieldOfView", &Camera::fieldOfView);
  k.field("nearClip", &Camera::nearClip);
  k.field("farClip", &Camera::farClip);
});
RC_REGISTER_COMPONENT(FollowCamera, [](auto& k) {
  k.field("target", &FollowCamera::target);
  k.field("distance", &FollowCamera::distance);
  k.field("height", &FollowCamera::height);
  k.field("damping", &FollowCamera::damping);
  k.field("lookHeight", &FollowCamera::lookHeight);
});
}  // namespace engine
