#include "progress/FarmRunUnlock.h"

#include <algorithm>
#include <cstdint>

#include "platform/core/registry.h"
#include "platform/core/settings.h"
#include "platform/engine/engine.h"
#include "progress/GameManager.h"
#include "progress/unlock_count.h"

void FarmRunUnlock::onEnable() {
  engine::SettingsStore& settings = engine().settings();
  const int32_t level = settings.getInt("LeveNo");
  if (level < GameManager::kFirstLevel || level > GameManager::kLastLevel) return;
  // After the last level every level is open: the count stops at it.
  const int32_t next = std::min(level + 1, GameManager::kLastLevel);
  raiseUnlockCount(settings, "FUnlockLevels", next);
}

RC_REGISTER_COMPONENT(FarmRunUnlock, [](auto&) {});
