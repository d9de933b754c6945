#include "triggers/transparenteffect.h"

#include <string>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"

void transparenteffect::_transparenteffect() {
  for (size_t i = 0; i < _levels.size(); ++i) {
    // An unwired element is reported by name and skipped; the others still switch.
    if (engine::GameObject* o = wired(_levels[i])) o->setActive(i == 0);
  }
}

RC_REGISTER_COMPONENT(transparenteffect, [](auto& k) {
  k.field("_levels", &transparenteffect::_levels);
  k.operation("_transparenteffect", &transparenteffect::_transparenteffect);
});
