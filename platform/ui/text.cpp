/*
 * Registers Text's fields under their names; buildUiFrame later reads the values and turns them
 * into styled runs.
 */
#include "platform/ui/text.h"

#include "platform/core/registry.h"

namespace engine {

RC_REGISTER_COMPONENT(Text, [](auto& k) {
  k.field("text", &Text::text);
  k.field("fontSize", &Text::fontSize);
  k.field("color", &Text::color);
  k.field("alignment", &Text::alignment);
});

}  // namespace engine
