/*
 * Reads and raises a mode's stored progress through the keys in its table entry, keeping no state
 * here.
 */
#include "progress/animal_modes.h"

#include "platform/core/settings.h"
#include "progress/unlock_count.h"

bool isModeOn(engine::SettingsStore& settings, const AnimalMode& mode) {
  return settings.getInt(mode.flag) == 1;
}

const AnimalMode* activeMode(engine::SettingsStore& settings) {
  // Table order settles ties: with the Horse and Sheep flags both at 1, Horse is returned.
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
