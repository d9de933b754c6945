/*
 * Keeps the current host as a chain through previous_, where resigning steps back one link.
 */
#include "platform/core/scene_host.h"

namespace engine {

namespace {
SceneHost* gCurrent = nullptr;
}

void SceneHost::becomeCurrent() {
  previous_ = gCurrent;
  gCurrent = this;
}

void SceneHost::resignCurrent() {
  if (gCurrent == this) gCurrent = previous_;
}

SceneHost* SceneHost::current() {
  return gCurrent;
}

}  // namespace engine
