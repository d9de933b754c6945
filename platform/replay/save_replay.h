#pragma once
// The "Save replay" button of the level-complete and level-failed panels: writes the game
// recorded so far to the player's replays folder, named after the scene and the time, and
// says on its Label child whether it worked. Where nothing is recorded (a headless run) it
// says so. Its press is bound by code to the Button on its object (the button sits in
// several panels, so scene data could not name it by one path); scenarios press it as
// "saveReplay".

#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace engine {

class SaveReplay : public Component {
 public:
  void save();
  void onCreate() override;
  void onEnable() override;

 private:
  void say(const std::string& text);
};

}  // namespace engine
