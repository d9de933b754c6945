#pragma once
// Opens the next numbered level: sits on the level-complete panel of the numbered flow, and
// when the panel shows, raises the flow's unlock count "FUnlockLevels" to the level after the
// one stored under "LeveNo". The count only grows, so replaying an early level keeps later
// ones open.

#include "platform/core/component.h"

class FarmRunUnlock : public engine::Component {
 public:
  void onEnable() override;
};
