#pragma once
// The settings screen: volumes, fullscreen, vsync and the bindings, shown over the main menu.
// Its controls are the children of its object, found by name (scenes/prefabs/menus/
// SettingsScreen.json):
//
//   Master, Effects, Music   each with a Bar (Slider), a Value (Text), and Down and Up buttons
//                            calling volumeDown / volumeUp with "master", "effects" or "music"
//   Fullscreen, Vsync        buttons calling toggleFullscreen / toggleVsync, with a Label
//   Bindings/<action>        Keys and Pad buttons calling bindKey / bindButton with the action
//                            ("forward", "turnLeft", ...), each with a Label
//   Defaults, Back           resetDefaults and close (open shows the screen)
//
// A binding button waits for the next key (or gamepad button) the player presses; Esc, or
// pressing the binding button again, stops waiting and keeps the binding.

#include <string>

#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace engine {

class GameObject;

class SettingsScreen : public Component {
 public:
  static constexpr float kVolumeStep = 0.1f;

  void volumeDown(std::string which);
  void volumeUp(std::string which);
  void toggleFullscreen();
  void toggleVsync();
  void bindKey(std::string action);
  void bindButton(std::string action);
  void resetDefaults();
  /// Shows the screen (the main menu's Settings button).
  void open();
  /// Hides the screen, stopping any wait for a binding.
  void close();

  void onEnable() override { refresh(); }
  void onFrame() override { refresh(); }
  void onDisable() override;

  static void declare(KindBuilder<SettingsScreen>& k);

 private:
  void stepVolume(const std::string& which, float by);
  void waitForBinding(const std::string& action, bool gamepad);
  void refresh();
  void setText(const char* path, const std::string& text);
};

}  // namespace engine
