#include "progress/animal_modes.h"

#include <cassert>

#include "platform/core/settings.h"
#include "progress/unlock_count.h"

const AnimalMode& animalModeByFlag(std::string_view flag) {
  for (const AnimalMode& mode : kAnimalModes)
    if (mode.flag == flag) return mode;
  assert(!"not a mode flag: the flags are those of kAnimalModes");
  return kAnimalModes.front();
}

bool isModeOn(engine::SettingsStore& settings, const AnimalMode& mode) {
  return settings.getInt(mode.flag) == 1;
}

const AnimalMode* activeMode(engine::SettingsStore& settings) {
  for (const AnimalMode& mode : kAnimalModes)
    if (isModeOn(settings, mode)) return &mode;
  return nullptr;
}

int32_t levelOf(engine::SettingsStore& settings, const AnimalMode& mode) {
  return settings.getInt(mode.levelKey);
}

void unlockNext(engine::SettingsStore& settings, const AnimalMode& mode) {
  raiseUnlockCount(settings, mode.unlockKey, levelAfter(levelOf(settings, mode)));
}
