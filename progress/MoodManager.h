#pragma once
// The manager of the gameplay scene: brings the chosen animal mode's environment to life when
// the scene loads, and serves the pause, resume, restart, home and next buttons.

#include <cstdint>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/handle.h"

class MoodManager : public engine::Component {
 public:
  // Environment roots, inactive in the scene; only the chosen one is activated.
  engine::ObjectRef HorseMode;  // "_HorseMode"
  engine::ObjectRef LionMode;   // "_LionMode"
  engine::ObjectRef SheepMode;  // "_SheepMode"
  engine::ObjectRef CowMode;    // "_CowMode"
  engine::ObjectRef DeerMode;   // "_DeerMode"
  engine::ObjectRef _dogMode;
  engine::ObjectRef _pausepannel;

  void onCreate() override;

  /// Freezes the game and shows the pause panel.
  void _pause();
  /// Unfreezes the game and hides the pause panel.
  void _resume();
  /// Loads "Gameplay" again: the same level.
  void _restart();
  /// Loads "MainMenu".
  void _home();
  /// Moves on: the next level (from 4 or less), level selection (after 5), nothing beyond.
  void Next();  // "_Next"
};
