#pragma once
// What the delivery volumes share: each animal mode's success event and stored keys, and the
// success sequence that ends a level when the animal arrives.

#include <array>
#include <cstdint>
#include <limits>
#include <string_view>

#include "platform/core/handle.h"

namespace engine {
class Component;
}

struct DeliveryMode {
  std::string_view flag;          // "MHorse"
  std::string_view successEvent;  // "GamePlay_Success_Horse_level"
  std::string_view levelKey;      // "HLevel"
  std::string_view unlockKey;     // "HUnlockLevels"
  /// Highest level whose completion through `levecomletee` opens the next one. The horse's
  /// bound lets it store 6 (every level open); the others stop at 5.
  int32_t plainVolumeBound;
};

/// The six modes in the order their flags are tested.
inline constexpr std::array<DeliveryMode, 6> kDeliveryModes{{
    {"MHorse", "GamePlay_Success_Horse_level", "HLevel", "HUnlockLevels", 5},
    {"MLion", "GamePlay_Success_Lion_level", "LLevel", "LUnlockLevels", 4},
    {"MSheep", "GamePlay_Success_Sheep_level", "SLevel", "SUnlockLevels", 4},
    {"MCow", "GamePlay_Success_Cow_level", "CLevel", "CUnlockLevels", 4},
    {"MDeer", "GamePlay_Success_Deer_level", "DLevel", "DUnlockLevels", 4},
    {"MDog", "GamePlay_Success_Dog_level", "DogLevel", "DogUnlockLevels", 4},
}};

inline constexpr int32_t kNoBound = std::numeric_limits<int32_t>::max();

/// Whether the mode's flag reads exactly 1.
bool modeActive(engine::Component& by, const DeliveryMode& mode);

/// Ends the level as a success: time scale 0, `panel` shown (reported by `panelField` when
/// unwired), the mode's success event recorded, then its level plus 1 stored as the unlock
/// count when the level is `bound` or less.
void runDeliverySuccess(engine::Component& by, const DeliveryMode& mode,
                        const engine::ObjectRef& panel, std::string_view panelField,
                        int32_t bound = kNoBound);

/// Stores the mode's level plus 1 under its unlock count.
void writeUnlock(engine::Component& by, const DeliveryMode& mode);

/// `level` plus 1 for an unlock count. The stored keys are not checked, so a damaged store may
/// hold the largest integer; that level stays as it is (every level open) instead of
/// overflowing.
constexpr int32_t levelAfter(int32_t level) {
  return level == std::numeric_limits<int32_t>::max() ? level : level + 1;
}
