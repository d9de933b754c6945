/*
 * Ends a level in a fixed order: freeze game time, show the panel, record the event, store the
 * unlock. A panel that does not resolve skips only its own step.
 */
#include "triggers/delivery_success.h"

#include <string>

#include "analytics/CustomAnalytics.h"
#include "platform/core/game_object.h"
#include "platform/core/settings.h"
#include "platform/engine/engine.h"

void runDeliverySuccess(engine::Component& by, const AnimalMode& mode,
                        const engine::ObjectRef& panel, int32_t bound) {
  by.engine().time().setTimeScale(0);
  if (engine::GameObject* p = by.wired(panel)) p->setActive(true);
  recordGameplayEvent(std::string(mode.successEvent));
  engine::SettingsStore& settings = by.engine().settings();
  // The level is read before unlockNext raises the stored count; the default kNoBound lets every
  // level through.
  if (levelOf(settings, mode) <= bound) unlockNext(settings, mode);
}
