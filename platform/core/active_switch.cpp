/*
 * Offers Show and Hide to wiring by name; each passes a fixed state to setActive, so neither works
 * as a toggle.
 */
#include "platform/core/active_switch.h"

#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace engine {

RC_REGISTER_COMPONENT(ActiveSwitch, [](auto& k) {
  k.operation("Show", &ActiveSwitch::Show);
  k.operation("Hide", &ActiveSwitch::Hide);
});

void ActiveSwitch::Show() {
  gameObject().setActive(true);
}

void ActiveSwitch::Hide() {
  gameObject().setActive(false);
}

}  // namespace engine
