#pragma once
// The manager of the gameplay scene: brings the chosen animal mode's environment to life when
// the scene loads, and serves the pause, resume, restart, home and next buttons.

#include <cstdint>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "progress/mode_fields.h"

/// Holds each mode's environment root under the mode's `environmentField`; the roots wait
/// inactive in the scene and only the chosen one is activated.
class MoodManager : public engine::Component, public ModeFields<engine::ObjectRef, MoodManager> {
 public:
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
