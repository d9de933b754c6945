#pragma once
// Loads a scene when a button calls it, by name or by build index: the scene wiring of
// buttons that only move the player on (a title screen's continue, a menu entry).

#include <cstdint>
#include <string>

#include "platform/core/component.h"

namespace engine {

class SceneLoader : public Component {
 public:
  /// Replaces the running scene by the named one at the end of this frame.
  void LoadScene(std::string name);
  /// Replaces the running scene by the one at this place of the build at the end of this
  /// frame.
  void LoadBuildIndex(int32_t buildIndex);
};

}  // namespace engine
