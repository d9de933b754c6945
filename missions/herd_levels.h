#pragma once
// The five levels that the sheep, cow and deer mission scripts share. Each mode brings two
// animals home in stages: fetch them (1), walk one into the truck (2), drive the loaded truck
// (3), walk the first out into the farm or cage (4), then the second (5). The three scripts
// are classes of their own, each with its own field names; they hand their fields to these
// steps by role, so every error line still names the script's wiring key.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "missions/mission_steps.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "progress/animal_modes.h"

namespace engine {
class FollowCamera;
}
class ArrowTarget;
class TimeCounter;
class TypingText;

namespace missions {

/// What sets one herd mode apart from the others.
struct HerdMode {
  /// The mode's definition: its level key and the levels' mission texts.
  const AnimalMode& animal;
  /// Child indices from a truck animal down to the mesh collider it walks with, outermost
  /// first.
  std::span<const size_t> colliderPath;
  /// Level 5 begins at the wheel: the second animal rides to the next farm (the cow's
  /// buffalo) instead of stepping off the truck to walk.
  bool drivesToLevelFive = false;
};

/// A herd script's fields by role. Every member refers to the script's own field.
struct HerdFields {
  const engine::ObjectRef& levels;
  const engine::ObjectRef& player;
  const engine::Ref<TypingText>& type;
  const engine::Ref<TimeCounter>& time;
  const engine::Ref<ArrowTarget>& arrow;
  const std::vector<engine::ObjectRef>& arrowTargets;
  const engine::ObjectRef& walkingControls;
  const engine::ObjectRef& drivingControls;
  const engine::ObjectRef& vehicleCamera;
  const engine::Ref<engine::FollowCamera>& followCamera;
  engine::ObjectRef& anim;
  const engine::ObjectRef& firstLevelAnimal;
  const engine::ObjectRef& secondLevelAnimal;
  const engine::ObjectRef& truckAnimal1;
  const engine::ObjectRef& truckAnimal2;
  const engine::ObjectRef& secondTruckPosition;
  const engine::ObjectRef& level4Arrow;
  const engine::ObjectRef& level5Arrow;
  const engine::ObjectRef& backk;
};

/// Seconds of game time from the start of a level on foot to the delayed call "waitforback".
inline constexpr float kHerdBackDelay = 2.0f;

/// The set-up before the script's first frame: time scale 1, then the stored level's group
/// and start point. Returns the level to set up, or nullopt (after one error line) when the
/// stored level is not 1 to 5 or its group cannot be entered.
std::optional<int32_t> enterHerdLevel(engine::Component& script, const HerdFields& fields,
                                      const HerdMode& mode);

/// Carries out the actions of `level`, in their order; a level outside 1 to 5 does nothing.
/// The script's operation "waitforback" is called `kHerdBackDelay` seconds into a level that
/// begins on foot.
void runHerdLevel(engine::Component& script, const HerdFields& fields, const HerdMode& mode,
                  int32_t level);

}  // namespace missions
