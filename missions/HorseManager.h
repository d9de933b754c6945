#pragma once
// The horse mode's mission script: sets up the stored horse level (its group, the truck on
// the start point, the typed mission text, the time limit, the arrow, and who the player
// starts as), then answers the walking controls' rear-up, idle and kick buttons, the first
// two with a cooldown.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/time/routine.h"

namespace engine {
class Button;
class FollowCamera;
}  // namespace engine
class ArrowTarget;
class TimeCounter;
class TypingText;

class HorseManager : public engine::Component {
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
  /// The horse the follow camera watches in level 2.
  engine::ObjectRef _2ndhorse;
  /// The truck whose trigger component and body levels 4 and 5 change.
  engine::ObjectRef truck;
  engine::ObjectRef animalcontrolls;
  engine::ObjectRef truckcontrolls;
  engine::ObjectRef vxccam;
  engine::Ref<engine::FollowCamera> _targethorse;
  /// The horses standing in the truck.
  engine::ObjectRef _1sthorsetruck;
  engine::ObjectRef _2ndhorsetruck;
  engine::ObjectRef destination;
  /// Shown two seconds into a level that begins on foot.
  engine::ObjectRef back;
  engine::ObjectRef _1sthorse;
  engine::ObjectRef _2ndlevelhorse;
  /// The animal the action buttons drive.
  engine::ObjectRef anim;
  engine::ObjectRef upbtn;
  engine::ObjectRef kickbtn;
  engine::ObjectRef horsearrowlevel4;
  engine::ObjectRef horsearrowlevel5;
  engine::ObjectRef backk;
  /// The coat buttons, hidden in levels 4 and 5.
  std::vector<engine::ObjectRef> _colorbtn;
  // Wired by the scene; the script does not read them.
  engine::ObjectRef _dog;
  engine::ObjectRef attackbtn;
  engine::ObjectRef upbtns;

  /// Seconds of game time the rear-up and kick buttons stay off after a press.
  static constexpr float kUpCooldown = 2.7f;
  static constexpr float kKickCooldown = 1.0f;
  /// Seconds of game time from the start of an on-foot level to showing `back`.
  static constexpr float kBackDelay = 2.0f;

  void onStart() override;

  /// Rear-up: the walker's up action, then the rear-up button rests 2.7 s.
  void _upmovehorse();
  /// Back to idle; no cooldown.
  void _idle();
  /// Kick, then the kick button rests 1 s.
  void _kickhorse();
  /// Shows `back` (a delayed call).
  void waitforback();
  /// Enables the walker of the first horse in the truck (a delayed call in level 5).
  void wait11();

 private:
  void _textoflevel();
  void level1();
  void level2();
  void level3();
  void level4();
  void level5();
  void hideCoatButtons();
  /// The Button on `holder` (one of the fields), made non-interactable, or nullptr after an
  /// error line.
  engine::Button* restButton(const engine::ObjectRef& holder);
  engine::Routine waitforupbuttton(engine::Ref<engine::Button> button);
  engine::Routine waitforkickbuttton(engine::Ref<engine::Button> button);
};
