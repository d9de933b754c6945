#include "platform/physics/walkable_surface.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace engine {

bool WalkableSurface::heightAt(Vec3 at, float& height) const {
  const GameObject& object = gameObject();
  const Vec3 origin = object.position();
  const float dx = at.x - origin.x, dz = at.z - origin.z;
  const float halfX = std::fabs(size.x) * 0.5f, halfZ = std::fabs(size.z) * 0.5f;
  // Most asks come from walkers nowhere near: a circle round the rectangle, whatever its
  // heading, sends them away before any turning is worked out.
  const float reach = std::fabs(center.x) + std::fabs(center.z) + halfX + halfZ;
  if (dx * dx + dz * dz > reach * reach) return false;
  // The object's heading alone: a surface lies level across, whatever its object's tilt.
  Vec3 forward = object.rotation().forward();
  forward.y = 0;
  const float length = std::sqrt(forward.x * forward.x + forward.z * forward.z);
  if (length < 1e-6f) {
    forward = {0, 0, 1};
  } else {
    forward.x /= length;
    forward.z /= length;
  }
  // Right of the heading is +x, as the object's own frame has it.
  const float localX = dx * forward.z - dz * forward.x - center.x;
  const float localZ = dx * forward.x + dz * forward.z - center.z;
  if (std::fabs(localX) > halfX || std::fabs(localZ) > halfZ) return false;
  const float along = halfZ > 0 ? localZ / (2 * halfZ) : 0;  // -0.5 at the -z edge, 0.5 at +z
  height = origin.y + center.y + rise * along;
  return true;
}

void WalkableSurface::onEnable() {
  engine().system<WalkableGround>().add(*this);
}

void WalkableSurface::onDisable() {
  if (auto* ground = engine().findSystem<WalkableGround>()) ground->remove(*this);
}

void WalkableSurface::onDestroy() {
  if (auto* ground = engine().findSystem<WalkableGround>()) ground->remove(*this);
}

WalkableGround::WalkableGround(Engine&) {}

Footing WalkableGround::footingAt(Vec3 at, float from, float maxStepUp) const {
  Footing footing;
  const float reach = from + maxStepUp;
  for (const Ref<WalkableSurface>& ref : surfaces_) {
    const WalkableSurface* surface = ref.get();
    float height = 0;
    if (!surface || !surface->heightAt(at, height)) continue;
    if (height > reach)
      footing.blocked = true;
    else
      footing.height = std::max(footing.height, height);
  }
  return footing;
}

void WalkableGround::add(WalkableSurface& surface) {
  for (const Ref<WalkableSurface>& ref : surfaces_)
    if (ref.get() == &surface) return;
  surfaces_.emplace_back(&surface);
}

void WalkableGround::remove(const WalkableSurface& surface) {
  std::erase_if(surfaces_, [&](const Ref<WalkableSurface>& ref) {
    return !ref.get() || ref.get() == &surface;
  });
}

RC_REGISTER_COMPONENT(WalkableSurface, [](auto& k) {
  k.field("center", &WalkableSurface::center);
  k.field("size", &WalkableSurface::size);
  k.field("rise", &WalkableSurface::rise);
});

}  // namespace engine
