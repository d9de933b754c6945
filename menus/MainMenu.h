#pragma once
// The main menu: keeps the screen awake from here on, and serves play, exit (with its yes/no
// panel), rate us, more games and privacy. Every button but privacy records its analytics
// pair first, with "MainMenu" as the second text.

#include "platform/core/component.h"
#include "platform/core/handle.h"

class MainMenu : public engine::Component {
 public:
  /// The exit confirmation panel with its yes and no buttons.
  engine::ObjectRef _exitpannel;

  /// Sets the screen's sleep time-out to never sleep.
  void onStart() override;

  /// Loads "LevelSelection".
  void _play();
  /// Shows the exit panel.
  void _exit();
  /// Quits the game.
  void yes();
  /// Hides the exit panel.
  void no();
  /// Opens the rate-us page through the ad kit's registered instance.
  void _rateus();
  /// Opens the more-games page through the ad kit's registered instance.
  void _moregame();
  /// Opens the privacy page of config/game.json ("privacyAddress"); without one, an error
  /// line and nothing opened.
  void _privacy();
};
