#pragma once
// Shows the first object of a list and hides the rest, from a button of the scene.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"

class transparenteffect : public engine::Component {
 public:
  std::vector<engine::ObjectRef> _levels;

  /// Activates element 0 of `_levels` and deactivates the others, in order. An empty list
  /// changes nothing.
  void _transparenteffect();
};
