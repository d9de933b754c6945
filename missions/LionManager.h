#pragma once
// The lion mode's mission script: sets up the stored lion level (its group, the truck on the
// start point, the typed mission text, the time limit, the arrow, the cage door, and who the
// player starts as), then answers the walking controls' rear-up, idle and kick buttons.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace engine {
class FollowCamera;
}
class ArrowTarget;
class TimeCounter;
class TypingText;

class LionManager : public engine::Component {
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
  engine::Ref<engine::FollowCamera> _targetLionCam;
  /// Shown two seconds into level 3.
  engine::ObjectRef back;
  engine::ObjectRef vxcCamera;
  /// The animal the action buttons drive.
  engine::ObjectRef anim;
  /// The cage at the zoo; its Animator's "doorOpen" opens the door.
  engine::ObjectRef cage1;
  engine::ObjectRef firstlion;
  engine::ObjectRef secondlion;
  /// The lion standing in the truck in levels 2 and 3, and the one in level 5.
  engine::ObjectRef trucklion;
  engine::ObjectRef trucklion2;
  engine::ObjectRef truckcontrolls;
  engine::ObjectRef lioncontrols;
  engine::ObjectRef arrowlevel3;
  engine::ObjectRef backk;

  /// Seconds of game time from the start of level 3 to showing `back`.
  static constexpr float kBackDelay = 2.0f;

  void onStart() override;

  /// Rear-up, idle and kick of the walker of `anim`; no cooldowns.
  void _upmoveLion();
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
  void setCageAnimator(bool enabled);
};
