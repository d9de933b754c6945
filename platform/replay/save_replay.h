#pragma once
// The "Save replay" button of the level-complete and level-failed panels: writes the game
// recorded so far to the player's replays folder, named after the scene and the time, and
// says on its Label child whether it worked. Where nothing is recorded (a headless run) it
// says so.

#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace engine {

class SaveReplay : public Component {
 public:
  void save();
  void onEnable() override;

 private:
  void say(const std::string& text);
};

}  // namespace engine
