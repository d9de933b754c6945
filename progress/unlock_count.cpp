/*
 * Reads the count stored under a key and overwrites a smaller one.
 */
#include "progress/unlock_count.h"

#include "platform/core/settings.h"

void raiseUnlockCount(engine::SettingsStore& settings, std::string_view key, int32_t count) {
  if (settings.getInt(key) < count) settings.setInt(key, count);
}
