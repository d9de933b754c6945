#pragma once
// A mode button's companion in the mode selection. It has no behaviour: its operation is
// there so that scenes made for it still bind.

#include "platform/core/component.h"

class moodbuttonon : public engine::Component {
 public:
  /// Does nothing.
  void _levelson() {}
};
