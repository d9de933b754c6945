/*
 * Finds the look a scene is drawn with, taking the first active and enabled settings component or
 * else the default values, and registers the look's fields by name.
 */
#include "platform/render/render_settings.h"

#include "platform/core/registry.h"
#include "platform/core/scene.h"

namespace engine {

// Returns a copy of the WorldLook part alone, so later changes to the component don't reach a look
// already taken.
WorldLook RenderSettings::of(const Scene& scene) {
  for (Component* c : scene.components())
    if (auto* s = dynamic_cast<RenderSettings*>(c); s && s->isActiveAndEnabled())
      return static_cast<const WorldLook&>(*s);
  return {};
}

RC_REGISTER_COMPONENT(RenderSettings, [](auto& k) {
  k.field("skyColor", &RenderSettings::skyColor);
  k.field("lightDirection", &RenderSettings::lightDirection);
  k.field("lightColor", &RenderSettings::lightColor);
  k.field("ambientColor", &RenderSettings::ambientColor);
  k.field("fogStart", &RenderSettings::fogStart);
  k.field("fogEnd", &RenderSettings::fogEnd);
  k.field("groundPlane", &RenderSettings::groundPlane);
  k.field("groundColor", &RenderSettings::groundColor);
});

}  // namespace engine
