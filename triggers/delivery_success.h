#pragma once
// The success sequence that the delivery volumes share: it ends a level when the animal
// arrives.

#include <cstdint>
#include <limits>

#include "platform/core/handle.h"
#include "progress/animal_modes.h"

namespace engine {
class Component;
}

inline constexpr int32_t kNoBound = std::numeric_limits<int32_t>::max();

/// Highest level whose completion through a plain level-complete volume opens the next one.
/// The horse's bound lets it store 6 (every level open); the others stop at 5.
constexpr int32_t plainVolumeBound(const AnimalMode& mode) {
  return mode.flag == "MHorse" ? 5 : 4;
}

/// Ends the level as a success: time scale 0, `panel` (one of `by`'s wired fields) shown, the
/// mode's success event recorded, then, when the level is `bound` or less, the level after it
/// opened (`unlockNext`).
void runDeliverySuccess(engine::Component& by, const AnimalMode& mode,
                        const engine::ObjectRef& panel, int32_t bound = kNoBound);
