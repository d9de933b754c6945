#pragma once
// Where the truck carries its animals, as its prefab lays out the bed and the lowered ramp
// (scenes/prefabs/Kit/Truck.json), for the tests that check what an animal on foot stands on.

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/math.h"

namespace test_support {

/// The bed floor: 0.9 m up, 2.2 m across, from the tailgate at z -2.9 to the front board.
inline constexpr float kBedHeight = 0.9f;
inline constexpr float kBedHalfWidth = 1.1f;
inline constexpr float kBedRear = -2.9f, kBedFront = 1.1f;
/// The lowered ramp: 2.1 m across, from the tailgate down to the ground 1.55 m behind it.
inline constexpr float kRampHalfWidth = 1.05f;
inline constexpr float kRampFoot = -4.45f;

/// `world` in the truck's own frame.
inline engine::Vec3 inTruckFrame(const engine::GameObject& truck, engine::Vec3 world) {
  return truck.rotation().inverse().rotate(world - truck.position());
}

/// The height an animal on foot stands at over `local` (in the truck's frame), the truck
/// standing with its ramp down: the bed's floor, the ramp's slope, else the ground.
inline float footingNearTruck(engine::Vec3 local) {
  if (std::fabs(local.x) <= kBedHalfWidth && local.z >= kBedRear && local.z <= kBedFront)
    return kBedHeight;
  if (std::fabs(local.x) <= kRampHalfWidth && local.z >= kRampFoot && local.z < kBedRear)
    return kBedHeight * (local.z - kRampFoot) / (kBedRear - kRampFoot);
  return 0;
}

}  // namespace test_support
