/*
 * Passes an arriving "animal" to the shared delivery routine, with each active mode's own unlock
 * bound.
 */
#include "triggers/levecomletee.h"

#include "platform/core/registry.h"
#include "platform/engine/engine.h"
#include "platform/physics/physics.h"
#include "triggers/delivery_success.h"

void levecomletee::onTriggerEnter(engine::Collider& other) {
  if (!other.gameObject().compareTag("animal")) return;
  // No early exit: if two mode flags are set, delivery runs for both, in table order.
  for (const AnimalMode& mode : kAnimalModes)
    if (isModeOn(engine().settings(), mode))
      runDeliverySuccess(*this, mode, _levelcomplete, mode.plainVolumeBound);
}

RC_REGISTER_COMPONENT(levecomletee,
                      [](auto& k) { k.field("_levelcomplete", &levecomletee::_levelcomplete); });
