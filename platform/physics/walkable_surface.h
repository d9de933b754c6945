#pragma once
// Heights for walkers. Physics is flat (the ground plane), so what a walker on foot stands on
// is told apart here: the ground (height 0 everywhere) and the walkable surfaces that a scene
// marks with `WalkableSurface`, such as the truck's bed, its loading ramp, a barn floor or a
// stable step. A surface is the top of something solid: a walker climbs onto one only where
// it is at most a step above its feet, and steps down from one to whatever is below.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/engine/engine.h"

namespace engine {

/// A walkable top: a rectangle of `size` (x and z count) around `center`, in the frame of its
/// object (whose position and heading count; its pitch and roll are ignored), at the height
/// `center.y` above the object, tilted so that it climbs by `rise` from its -z edge to its +z
/// edge (0: a level floor; a ramp climbs towards +z). Wiring keys: "center", "size", "rise".
class WalkableSurface final : public Component {
 public:
  Vec3 center{};
  Vec3 size{1, 0, 1};
  float rise = 0;

  /// The surface's height in the world above the point (x, z) of `at`, or false when the
  /// point is outside it.
  bool heightAt(Vec3 at, float& height) const;

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
};

/// Where a walker would stand over a point.
struct Footing {
  /// The height of what it stands on there.
  float height = 0;
  /// A surface stands there higher than a step: the walker may not go there.
  bool blocked = false;
};

/// The walkable surfaces of the running scene, enabled on active objects.
class WalkableGround final : public EngineSystem {
 public:
  explicit WalkableGround(Engine& engine);

  /// The highest step up a walker takes without a ramp, in metres.
  static constexpr float kMaxStep = 0.35f;

  /// Where a walker whose feet are at height `from` stands over (x, z) of `at`: on the
  /// highest surface there that is at most `maxStepUp` above its feet, else on the ground.
  Footing footingAt(Vec3 at, float from, float maxStepUp = kMaxStep) const;

  void add(WalkableSurface& surface);
  void remove(const WalkableSurface& surface);

 private:
  std::vector<Ref<WalkableSurface>> surfaces_;
};

}  // namespace engine
