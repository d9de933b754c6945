/*
 * Scans the scene's components afresh on each call, stopping at the first match, so the answer
 * follows buttons being shown or disabled.
 */
#include "platform/ui/shown_button.h"

#include "platform/core/scene.h"
#include "platform/ui/button.h"

namespace engine {

Button* shownButton(const Scene& scene, std::string_view operation) {
  for (Component* c : scene.components())
    if (auto* b = dynamic_cast<Button*>(c);
        b && b->interactable && b->isActiveAndEnabled() && b->names(operation))
      return b;
  return nullptr;
}

}  // namespace engine
