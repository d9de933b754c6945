#include "triggers/delivery_success.h"

#include <string>

#include "analytics/CustomAnalytics.h"
#include "platform/core/game_object.h"
#include "platform/core/settings.h"
#include "platform/engine/engine.h"

bool modeActive(engine::Component& by, const DeliveryMode& mode) {
  return by.engine().settings().getInt(mode.flag) == 1;
}

void writeUnlock(engine::Component& by, const DeliveryMode& mode) {
  engine::SettingsStore& settings = by.engine().settings();
  settings.setInt(mode.unlockKey, levelAfter(settings.getInt(mode.levelKey)));
}

void runDeliverySuccess(engine::Component& by, const DeliveryMode& mode,
                        const engine::ObjectRef& panel, std::string_view panelField,
                        int32_t bound) {
  by.engine().time().setTimeScale(0);
  if (engine::GameObject* p = by.wired(panel, panelField)) p->setActive(true);
  recordGameplayEvent(std::string(mode.successEvent));
  if (by.engine().settings().getInt(mode.levelKey) <= bound) writeUnlock(by, mode);
}
