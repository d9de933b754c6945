// The table of the six animal modes: which mode is active, and the unlock write.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <string>

#include "platform/core/registry.h"
#include "platform/core/settings.h"
#include "platform/engine/engine.h"
#include "progress/animal_modes.h"
#include "triggers/playerscript.h"

namespace {

// Runs the mode table's functions on in-memory settings: flags and levels are stored as integers
// under the modes' keys, activeMode picks a mode from the flags, and unlockNext reads a level and
// stores the one after it. The last test holds the table against playerscript, so the two can't
// drift apart.
TEST(AnimalModes, TheFirstFlagReadingExactlyOneWinsInTableOrder) {
  struct Case {
    std::map<std::string, int32_t> flags;
    const char* expected;  // nullptr: no mode
  };
  // MHorse at 2 is passed over and cow is found, where a plain non-zero test would have given the
  // horse.
  const Case cases[] = {
      {{}, nullptr},
      {{{"MDog", 1}}, "dog"},
      {{{"MSheep", 1}, {"MLion", 1}}, "lion"},
      {{{"MHorse", 2}, {"MCow", 1}}, "cow"},
      {{{"MHorse", -1}, {"MDeer", 0}}, nullptr},
  };
  for (const Case& c : cases) {
    engine::MemorySettings settings;
    for (const auto& [key, value] : c.flags)
      settings.setInt(key, value);
    const AnimalMode* mode = activeMode(settings);
    if (!c.expected)
      EXPECT_EQ(mode, nullptr);
    else
      EXPECT_EQ(mode ? std::string(mode->name) : "none", c.expected);
  }
}

// In every mode: the level after the one played is opened, and a replay of an earlier level
// never closes the levels already open.
TEST(AnimalModes, UnlockNextRaisesTheCountToTheLevelAfterAndNeverLowersIt) {
  constexpr int32_t kLargest = std::numeric_limits<int32_t>::max();
  struct Case {
    int32_t level, stored, expected;
  };
  const Case cases[] = {
      {1, 0, 2},                // first completion before any level screen was shown
      {3, 3, 4},                // first completion of the highest open level
      {5, 5, 6},                // the last level: every level open
      {2, 5, 5},                // a replay keeps levels 3 to 5 open
      {1, 6, 6},                // a replay with every level open
      {2, 3, 3},                // the level's own unlock equals the count
      {kLargest, 4, kLargest},  // a damaged store's largest level, without overflow
  };
  for (const AnimalMode& mode : kAnimalModes) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(mode.name) + " level " + std::to_string(c.level) + " stored " +
                   std::to_string(c.stored));
      engine::MemorySettings settings;
      settings.setInt(mode.levelKey, c.level);
      settings.setInt(mode.unlockKey, c.stored);
      unlockNext(settings, mode);
      EXPECT_EQ(settings.getInt(mode.unlockKey), c.expected);
      EXPECT_EQ(settings.getInt(mode.levelKey), c.level);
      for (const AnimalMode& other : kAnimalModes) {
        if (&other != &mode) {
          EXPECT_EQ(settings.getInt(other.unlockKey), 0) << other.name;
        }
      }
    }
  }
}

TEST(AnimalModes, EachModesControlsFieldIsTheTrucksFieldOfThatKey) {
  playerscript truck;
  for (const AnimalMode& mode : kAnimalModes)
    EXPECT_EQ(truck.fieldKey(truck.modeControls(mode)), mode.controlsField) << mode.name;
}

}  // namespace
