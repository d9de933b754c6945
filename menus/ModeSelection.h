#pragma once
// The mode selection: one button per animal mode and a back button. A mode button records the
// choice in the six stored mode flags, exactly one of them 1; the scene's own button wiring
// then swaps this screen for the chosen mode's level screen.

#include <string_view>

#include "platform/core/component.h"

class ModeSelection : public engine::Component {
 public:
  void _horsemood();
  void _lionemood();
  void _sheepemood();
  void _cowmood();
  void _Deermood();
  void _Dogmood();
  /// The farm run's numbered levels: all six flags 0, so that no animal mode's keys move.
  void _farmrun();
  /// Loads "MainMenu"; writes no flag.
  void _back();

 private:
  /// Records ("Select", `operation`) and writes all six flags: 1 for `flag`, 0 for the rest.
  void choose(std::string_view flag, const char* operation);
};
