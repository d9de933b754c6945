#pragma once
// A button's way back to the first scene of the build.

#include "platform/core/component.h"

class MiniGameIndex : public engine::Component {
 public:
  /// Loads the scene at build index 0, replacing the running one at the end of this frame.
  void LoadScene();
};
