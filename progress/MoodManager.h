#pragma once
// The manager of the gameplay scene: brings the chosen animal mode's environment to life when
// the scene loads, and serves the pause, resume, restart, home and next buttons.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace engine {
class SettingsStore;
}

/// One animal mode's stored keys.
struct AnimalMode {
  std::string_view name;       // "horse"
  std::string_view flag;       // "MHorse"
  std::string_view levelKey;   // "HLevel"
  std::string_view unlockKey;  // "HUnlockLevels"
};

/// The six modes, in the order their flags are tested.
inline constexpr std::array<AnimalMode, 6> kAnimalModes{{
    {"horse", "MHorse", "HLevel", "HUnlockLevels"},
    {"lion", "MLion", "LLevel", "LUnlockLevels"},
    {"sheep", "MSheep", "SLevel", "SUnlockLevels"},
    {"cow", "MCow", "CLevel", "CUnlockLevels"},
    {"deer", "MDeer", "DLevel", "DUnlockLevels"},
    {"dog", "MDog", "DogLevel", "DogUnlockLevels"},
}};

/// Index into kAnimalModes of the first mode whose flag reads exactly 1; nullopt for none.
std::optional<size_t> activeAnimalMode(engine::SettingsStore& settings);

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
