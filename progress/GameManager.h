#pragma once
// The manager of a numbered level ("LeveNo" 1 to 10): copies the environment template into the
// scene, brings the level's group to life, puts the truck on its start point, starts the
// countdown, and after four seconds of game time keeps the follow camera and the walking
// control on the animal whose turn it is. It serves the pause, resume, restart, home and next
// buttons of the flow, without analytics.

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/time/routine.h"

namespace engine {
class FollowCamera;
}
class TimeCounter;

class GameManager : public engine::Component {
 public:
  /// Parent of the level groups: child n-1 is level n's group, whose child 0 is its start.
  engine::ObjectRef _levels;
  /// The truck.
  engine::ObjectRef _player;
  /// Animals loaded into the truck in this level; the loading volume raises it.
  static inline int32_t count = 0;
  /// Animals this level has.
  static inline int32_t totalcount = 0;
  engine::ObjectRef _pausepannel;
  /// The level's animal holder "Animals"; looked up each frame while empty.
  engine::ObjectRef _levelanimal;
  /// Index, in the animal holder's list, of the animal walked now; the loading volume raises
  /// it.
  static inline int32_t percount = 0;
  engine::Ref<engine::FollowCamera> _maincam;
  /// The environment template, copied into the scene at creation; the copy is made active, so
  /// the template itself can wait inactive.
  engine::ObjectRef _env;
  engine::Ref<TimeCounter> _time;

  /// The first and last numbered levels.
  static constexpr int32_t kFirstLevel = 1;
  static constexpr int32_t kLastLevel = 10;
  /// Game seconds before the camera and the walker follow the animal count.
  static constexpr float kSettleSeconds = 4;

  void onCreate() override;
  void onFrame() override;

  void _pause();
  void _resume();
  /// Loads this flow's scene again: the same level.
  void _restart();
  void _home();
  /// The next numbered level; after the last one, the level selection.
  void Next();  // "_Next"

  void _animalpicklevel();
  void _levelsTime();
  engine::Routine waitchheck();

  /// Whether the settling time is over.
  bool settled() const { return check; }

 private:
  bool check = false;
};
