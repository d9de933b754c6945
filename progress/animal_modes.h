#pragma once
// The six animal modes and their stored keys, in one table: the flag a mode button writes, the
// level key the mission script reads, the unlock count the level screen reads, the event a
// delivery records, and the truck's field that holds the mode's walking controls.

#include <array>
#include <cstdint>
#include <limits>
#include <string_view>

namespace engine {
class SettingsStore;
}

struct AnimalMode {
  std::string_view name;           // "horse"
  std::string_view flag;           // "MHorse"
  std::string_view levelKey;       // "HLevel"
  std::string_view unlockKey;      // "HUnlockLevels"
  std::string_view successEvent;   // "GamePlay_Success_Horse_level"
  std::string_view controlsField;  // "_horsecontrols": the truck's wiring key
};

/// The six modes, in the order their flags are tested when one must be picked.
inline constexpr std::array<AnimalMode, 6> kAnimalModes{{
    {"horse", "MHorse", "HLevel", "HUnlockLevels", "GamePlay_Success_Horse_level",
     "_horsecontrols"},
    {"lion", "MLion", "LLevel", "LUnlockLevels", "GamePlay_Success_Lion_level", "lioncontrolsl"},
    {"sheep", "MSheep", "SLevel", "SUnlockLevels", "GamePlay_Success_Sheep_level", "sheepcontrols"},
    {"cow", "MCow", "CLevel", "CUnlockLevels", "GamePlay_Success_Cow_level", "cowcontrols"},
    {"deer", "MDeer", "DLevel", "DUnlockLevels", "GamePlay_Success_Deer_level", "deercontrols"},
    {"dog", "MDog", "DogLevel", "DogUnlockLevels", "GamePlay_Success_Dog_level", "dogcontrols"},
}};

/// The mode of that flag ("MLion"); a flag not in the table is a programmer error.
const AnimalMode& animalModeByFlag(std::string_view flag);

/// Whether the mode's flag reads exactly 1.
bool isModeOn(engine::SettingsStore& settings, const AnimalMode& mode);

/// The first mode whose flag reads exactly 1, or nullptr when no mode is chosen.
const AnimalMode* activeMode(engine::SettingsStore& settings);

/// The level stored under the mode's level key.
int32_t levelOf(engine::SettingsStore& settings, const AnimalMode& mode);

/// Opens the level after the mode's level: raises its unlock count to the level plus 1, never
/// lowers it.
void unlockNext(engine::SettingsStore& settings, const AnimalMode& mode);

/// `level` plus 1 for an unlock count. The stored keys are not checked, so a damaged store may
/// hold the largest integer; that level stays as it is (every level open) instead of
/// overflowing.
constexpr int32_t levelAfter(int32_t level) {
  return level == std::numeric_limits<int32_t>::max() ? level : level + 1;
}
