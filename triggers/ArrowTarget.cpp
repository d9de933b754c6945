/*
 * Turns its own object each frame to face the wired target, with +Y as up; with no target the
 * rotation stays as it was.
 */
#include "triggers/ArrowTarget.h"

#include "platform/core/game_object.h"
#include "platform/core/registry.h"

void ArrowTarget::onFrame() {
  if (engine::GameObject* target = wired(_target))
    gameObject().lookAt(target->position(), {0, 1, 0});
}

RC_REGISTER_COMPONENT(ArrowTarget, [](auto& k) { k.field("_target", &ArrowTarget::_target); });
