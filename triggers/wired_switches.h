#pragma once
// Showing and hiding the objects a trigger has wired: an unwired one is reported once, naming
// its wiring key, and skipped.

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace triggers {

/// `object` is one of `by`'s registered fields.
inline void show(const engine::Component& by, const engine::ObjectRef& object) {
  if (engine::GameObject* o = by.wired(object)) o->setActive(true);
}

inline void hide(const engine::Component& by, const engine::ObjectRef& object) {
  if (engine::GameObject* o = by.wired(object)) o->setActive(false);
}

}  // namespace triggers
