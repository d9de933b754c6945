#pragma once
// Shows or hides its own object when a button calls it: how a screen's button wiring swaps
// one panel for another without any game code ("Hide" on the screen left, "Show" on the one
// entered). A component on an inactive object still takes calls, so a hidden panel can be
// shown this way.

#include "platform/core/component.h"

namespace engine {

class ActiveSwitch : public Component {
 public:
  /// Activates this object.
  void Show();
  /// Deactivates this object.
  void Hide();
};

}  // namespace engine
