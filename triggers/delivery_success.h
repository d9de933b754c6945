#pragma once
// The success sequence that the delivery volumes share: it ends a level when the animal
// arrives.

#include <cstdint>

#include "platform/core/handle.h"
#include "progress/animal_modes.h"

namespace engine {
class Component;
}

/// Ends the level as a success: time scale 0, `panel` (one of `by`'s wired fields) shown, the
/// mode's success event recorded, then, when the level is `bound` or less, the level after it
/// opened (`unlockNext`).
void runDeliverySuccess(engine::Component& by, const AnimalMode& mode,
                        const engine::ObjectRef& panel, int32_t bound = kNoBound);
