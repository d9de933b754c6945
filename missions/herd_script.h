#pragma once
// What the sheep, cow and deer mission scripts have in common: the wiring they share (under the
// same keys in each), setting up the stored level, and the walking controls' rear-up, idle and
// kick buttons. Each mode's script adds its own animals and arrows, under keys of its own, and
// names its mode.

#include <utility>
#include <vector>

#include "missions/herd_levels.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/registry.h"

namespace engine {
class FollowCamera;
}
class ArrowTarget;
class TimeCounter;
class TypingText;

namespace missions {

/// The keys of a mode's own fields, and its members under them, in the order its script lists
/// them: one table both registers the fields and hands them to the shared steps.
template <class Script>
struct HerdOwnKeys {
  using Field = std::pair<const char*, engine::ObjectRef Script::*>;
  std::pair<const char*, engine::Ref<engine::FollowCamera> Script::*> followCamera;
  Field firstLevelAnimal, secondLevelAnimal, truckAnimal1, truckAnimal2, level4Arrow, level5Arrow;
};

class HerdScript : public engine::Component {
 public:
  /// Child n-1 is level n's group; child 0 of a group is its start point.
  engine::ObjectRef _levels;
  /// The truck.
  engine::ObjectRef _player;
  engine::Ref<TypingText> _type;
  engine::Ref<TimeCounter> _time;
  engine::Ref<ArrowTarget> _target;
  /// Where the arrow may point, chosen by index per level.
  std::vector<engine::ObjectRef> _assighntargets;
  engine::ObjectRef animalcontrolls;
  engine::ObjectRef _playercontrolls;
  engine::ObjectRef vxccam;
  /// Shown two seconds into a level that begins on foot.
  engine::ObjectRef back;
  /// The animal the action buttons drive.
  engine::ObjectRef anim;
  /// Shown in level 2: where the second animal goes in the truck.
  engine::ObjectRef seconpositiontruck;
  engine::ObjectRef backk;

  void onStart() override;

  /// The walker's up action.
  void _upmoveSheep();
  /// Back to idle.
  void _idle();
  void _kickSheep();
  /// Shows `back` (a delayed call).
  void waitforback();

 protected:
  /// The mode's own fields, by role.
  struct OwnFields {
    const engine::Ref<engine::FollowCamera>& followCamera;
    const engine::ObjectRef& firstLevelAnimal;
    const engine::ObjectRef& secondLevelAnimal;
    const engine::ObjectRef& truckAnimal1;
    const engine::ObjectRef& truckAnimal2;
    const engine::ObjectRef& level4Arrow;
    const engine::ObjectRef& level5Arrow;
  };
  virtual OwnFields own() const = 0;
  /// A mode's own fields, by the members its key table names.
  template <class Script>
  static OwnFields ownFields(const Script& script, const HerdOwnKeys<Script>& keys) {
    return {
        .followCamera = script.*keys.followCamera.second,
        .firstLevelAnimal = script.*keys.firstLevelAnimal.second,
        .secondLevelAnimal = script.*keys.secondLevelAnimal.second,
        .truckAnimal1 = script.*keys.truckAnimal1.second,
        .truckAnimal2 = script.*keys.truckAnimal2.second,
        .level4Arrow = script.*keys.level4Arrow.second,
        .level5Arrow = script.*keys.level5Arrow.second,
    };
  }
  virtual const HerdMode& mode() const = 0;

 private:
  void _textoflevel();
  HerdFields fields();
};

/// Registers a herd script's fields, the shared ones under their shared keys and the mode's
/// own under its keys, and its operations.
template <class Script>
void registerHerdScript(engine::KindBuilder<Script>& k, const HerdOwnKeys<Script>& own) {
  k.field("_levels", &HerdScript::_levels);
  k.field("_player", &HerdScript::_player);
  k.field("_type", &HerdScript::_type);
  k.field("_time", &HerdScript::_time);
  k.field("_target", &HerdScript::_target);
  k.field("_assighntargets", &HerdScript::_assighntargets);
  k.field("animalcontrolls", &HerdScript::animalcontrolls);
  k.field("_playercontrolls", &HerdScript::_playercontrolls);
  k.field("vxccam", &HerdScript::vxccam);
  k.field(own.followCamera.first, own.followCamera.second);
  k.field("back", &HerdScript::back);
  k.field("anim", &HerdScript::anim);
  for (const auto& [key, member] :
       {own.firstLevelAnimal, own.secondLevelAnimal, own.truckAnimal1, own.truckAnimal2})
    k.field(key, member);
  k.field("seconpositiontruck", &HerdScript::seconpositiontruck);
  k.field(own.level4Arrow.first, own.level4Arrow.second);
  k.field(own.level5Arrow.first, own.level5Arrow.second);
  k.field("backk", &HerdScript::backk);
  k.operation("_upmoveSheep", &HerdScript::_upmoveSheep);
  k.operation("_idle", &HerdScript::_idle);
  k.operation("_kickSheep", &HerdScript::_kickSheep);
  k.operation("waitforback", &HerdScript::waitforback);
}

}  // namespace missions
