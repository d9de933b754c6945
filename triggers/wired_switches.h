#pragma once
// Showing and hiding the objects a trigger has wired: an unwired one is reported once, naming
// its field, and skipped.

#include <string_view>

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace triggers {

inline void show(const engine::Component& by, const engine::ObjectRef& object,
                 std::string_view field) {
  if (engine::GameObject* o = by.wired(object, field)) o->setActive(true);
}

inline void hide(const engine::Component& by, const engine::ObjectRef& object,
                 std::string_view field) {
  if (engine::GameObject* o = by.wired(object, field)) o->setActive(false);
}

}  // namespace triggers
