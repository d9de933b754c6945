#pragma once
// The cow mode's mission script: brings a cow and a buffalo from the animal market to the
// landlord's city farm, and the buffalo on to the next farm. It sets up the stored level (its
// group, the truck on the start point, the typed mission text, the time limit, the arrow, and who
// the player starts as) and answers the walking controls' rear-up, idle and kick buttons.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace engine {
class FollowCamera;
}
class ArrowTarget;
class TimeCounter;
class TypingText;
namespace missions {
struct HerdFields;
}

class CowManager : public engine::Component {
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
  engine::Ref<engine::FollowCamera> _targetSheep;
  /// Shown two seconds into a level that begins on foot.
  engine::ObjectRef back;
  /// The animal the action buttons drive.
  engine::ObjectRef anim;
  engine::ObjectRef _1stlevelcow;
  /// Walked into the truck in level 2.
  engine::ObjectRef _2ndlevelcow;
  /// The animals standing in the truck; each walks with the mesh collider at child 0 of child 0.
  engine::ObjectRef _truckcow1;
  engine::ObjectRef _truckcow2;
  /// Shown in level 2: where the second animal goes in the truck.
  engine::ObjectRef seconpositiontruck;
  engine::ObjectRef arrowlevel4;
  engine::ObjectRef arrowlevel5;
  engine::ObjectRef backk;

  void onStart() override;

  /// The walker's up action.
  void _upmoveSheep();
  /// Back to idle.
  void _idle();
  void _kickSheep();
  /// Shows `back` (a delayed call).
  void waitforback();

 private:
  void _textoflevel();
  missions::HerdFields fields();
};
