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

TEST(AnimalModes, UnlockNextStoresTheLevelAfterWithoutOverflow) {
  engine::MemorySettings settings;
  const AnimalMode& dog = animalModeByFlag("MDog");
  settings.setInt("DogLevel", 3);
  unlockNext(settings, dog);
  EXPECT_EQ(settings.getInt("DogUnlockLevels"), 4);
  settings.setInt("DogLevel", std::numeric_limits<int32_t>::max());
  unlockNext(settings, dog);
  // Adding 1 to the largest int32_t would overflow, so the stored level stays at the maximum.
  EXPECT_EQ(settings.getInt("DogUnlockLevels"), std::numeric_limits<int32_t>::max());
  // No level was stored for this mode, and that reads as 0.
  EXPECT_EQ(levelOf(settings, animalModeByFlag("MHorse")), 0);
}

TEST(AnimalModes, EachModesControlsFieldIsTheTrucksFieldOfThatKey) {
  playerscript truck;
  for (const AnimalMode& mode : kAnimalModes)
    EXPECT_EQ(truck.fieldKey(truck.modeControls(mode)), mode.controlsField) << mode.name;
}

}  // namespace
