#pragma once
// How a scene's world looks: sky, sun, fog and the ground. A scene carries at most one
// (the first enabled one counts); without one, these defaults hold.

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace engine {

class Scene;

/// The look itself, apart from the component, so a frame's draw list can keep a copy.
struct WorldLook {
  /// Colours are red, green, blue, each 0 to 1.
  Vec3 skyColor{0.53f, 0.74f, 0.92f};
  /// The direction the sunlight travels (need not be normalised).
  Vec3 lightDirection{-0.4f, -1, 0.3f};
  Vec3 lightColor{1, 0.97f, 0.9f};
  /// Light that reaches every face, also those turned away from the sun.
  Vec3 ambientColor{0.42f, 0.45f, 0.5f};
  /// Fog fades to the sky colour between these distances from the camera, in units.
  float fogStart = 60;
  float fogEnd = 260;
  /// A flat ground at height 0 under everything, as far as the camera sees.
  bool groundPlane = true;
  Vec3 groundColor{0.43f, 0.6f, 0.3f};
};

class RenderSettings : public Component, public WorldLook {
 public:
  /// The look of the scene's settings, or the defaults when it has none.
  static WorldLook of(const Scene& scene);
};

}  // namespace engine
