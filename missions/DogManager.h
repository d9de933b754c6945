#pragma once
// The dog mode's mission script: the landlord's dog is fetched from a friend's house, walked
// into the truck, driven to the hospital, walked back into the truck to move to the farm, and
// walked into the farm. It sets up the stored level (its group, the truck on the start point,
// the typed mission text, the time limit, the arrow, and who the player starts as) and
// answers the walking controls' rear-up, idle and kick buttons.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace engine {
class FollowCamera;
}
class ArrowTarget;
class TimeCounter;
class TypingText;

class DogManager : public engine::Component {
 public:
  /// Child n-1 is level n's group; child 0 of a group is its start point.
  engine::ObjectRef _levels;
  /// The truck.
  engine::ObjectRef _player;
  engine::Ref<TypingText> _type;
  /// Levels 2 to 5 write only its minutes and keep the seconds it holds.
  engine::Ref<TimeCounter> _time;
  engine::Ref<ArrowTarget> _target;
  /// Where the arrow may point, chosen by index per level.
  std::vector<engine::ObjectRef> _assighntargets;
  engine::Ref<engine::FollowCamera> _targetLionCam;
  /// Shown one second into a level that begins on foot.
  engine::ObjectRef back;
  engine::ObjectRef vxcCamera;
  /// The animal the action buttons drive.
  engine::ObjectRef anim;
  /// The dog of levels 1 and 2.
  engine::ObjectRef firstdog;
  /// The dog standing in the truck (levels 3 and 5); it walks with the mesh collider on its
  /// child 0.
  engine::ObjectRef truckdog;
  engine::ObjectRef truckcontrolls;
  engine::ObjectRef Dogcontrols;
  engine::ObjectRef backk;
  /// Shown in level 2: where the dog goes into the truck.
  engine::ObjectRef truckdesti;
  /// The dog walked in level 4.
  engine::ObjectRef leve4dog;
  /// Shown in level 4: where that dog goes into the truck.
  engine::ObjectRef truckdesti2;
  engine::ObjectRef arrowlevel5;

  /// Seconds of game time from the start of a level on foot to showing `back`.
  static constexpr float kBackDelay = 1.0f;

  void onStart() override;

  /// The walker's up action.
  void _upmoveLion();
  /// Back to idle.
  void _idle();
  void _kickLion();
  /// Shows `back` (a delayed call).
  void waitforback();

 private:
  void _textoflevel();
  void level1();
  void level2();
  void level3();
  void level4();
  void level5();
};
