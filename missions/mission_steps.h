#pragma once
// The steps the animal mission scripts share: choosing and placing the level, pointing the
// guide arrow, handing the player over to an animal on foot and letting an animal out of the
// truck. Each mission script is its own class with its own field names; these take the script
// and its wired fields, so that every error line names the script, its object and the field
// at fault.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "progress/animal_modes.h"

namespace engine {
class FollowCamera;
}
class ArrowTarget;
class Human_Controller1;
class TimeCounter;
class TypingText;

namespace missions {

/// Levels 1 to 5 of a mode.
inline constexpr int32_t kLevelCount = 5;

/// One line on the error log, "Kind on /Path: problem".
void reportProblem(const engine::Component& by, std::string_view problem);

/// The level stored under `levelKey` when it is 1 to 5; otherwise nullopt, after one error
/// line naming the key and the value.
std::optional<int32_t> storedLevel(const engine::Component& by, std::string_view levelKey);

/// Activates child `level` - 1 of `levels` and puts `player` on that group's child 0 (its
/// start point), position then rotation. False, with one error line, when the group or its
/// start point is missing.
bool enterLevel(const engine::Component& by, const engine::ObjectRef& levels,
                const engine::ObjectRef& player, int32_t level);

/// Points the arrow at element `index` of `targets`.
void pointArrow(const engine::Component& by, const engine::Ref<ArrowTarget>& arrow,
                const std::vector<engine::ObjectRef>& targets, size_t index);
/// Hides the arrow's object.
void hideArrow(const engine::Component& by, const engine::Ref<ArrowTarget>& arrow);

/// Sets the follow camera's target.
void followTarget(const engine::Component& by, const engine::Ref<engine::FollowCamera>& camera,
                  const engine::ObjectRef& target);
/// Activates the follow camera's object.
void showFollowCamera(const engine::Component& by, const engine::Ref<engine::FollowCamera>& camera);

/// Makes the rigid body on `object` kinematic or not.
void setKinematic(const engine::Component& by, const engine::ObjectRef& object, bool kinematic);
/// Enables or disables the truck trigger component on `truck`.
void setTruckScriptEnabled(const engine::Component& by, const engine::ObjectRef& truck,
                           bool enabled);
/// Enables the walker on `animal`.
void enableWalker(const engine::Component& by, const engine::ObjectRef& animal);
/// Enables the mesh collider on child 0 of `animal`.
void enableChildCollider(const engine::Component& by, const engine::ObjectRef& animal);
/// Enables the mesh collider found by following `childPath` (child indices, outermost first)
/// down from `animal`: {1} is child 1, {0, 0} child 0 of child 0.
void enableColliderAt(const engine::Component& by, const engine::ObjectRef& animal,
                      std::span<const size_t> childPath);
/// Clears the parent of `animal`; it keeps its place in the world.
void detach(const engine::Component& by, const engine::ObjectRef& animal);
/// Has the mission text bar type `text`.
void showText(const engine::Component& by, const engine::Ref<TypingText>& bar,
              std::string_view text);

/// Writes a level's time limit into the countdown; `seconds` nullopt leaves its seconds.
void writeTimeLimit(const engine::Component& by, const engine::Ref<TimeCounter>& countdown,
                    float minutes, std::optional<float> seconds);
/// Writes the time limit of `level`, as the mode's definition gives it.
void writeTimeLimit(const engine::Component& by, const engine::Ref<TimeCounter>& countdown,
                    const LevelBrief& level);

/// The walker of the animal the action buttons drive, looked up afresh at every press; nullptr
/// after one error line when `anim` is unwired or carries none.
Human_Controller1* actionWalker(const engine::Component& by, const engine::ObjectRef& anim);
/// An action button's press: `action` on the walker that `actionWalker` finds, if any.
void walkerAction(const engine::Component& by, const engine::ObjectRef& anim,
                  void (Human_Controller1::*action)());

/// Runs `script`'s step for `level` (1 to 5, in the order given); any other level runs none.
template <class Script>
void runLevelStep(Script& script, int32_t level, const std::array<void (Script::*)(), 5>& steps) {
  if (level >= 1 && level <= 5) (script.*steps[static_cast<size_t>(level - 1)])();
}

}  // namespace missions
