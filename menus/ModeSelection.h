#pragma once
// The mode selection: one button per animal mode and a back button. A mode button records the
// choice in the stored mode flags, exactly one of them 1; the scene's own button wiring then
// swaps this screen for the chosen mode's level screen.

#include <string_view>

#include "platform/core/component.h"
#include "progress/animal_modes.h"

class ModeSelection : public engine::Component {
 public:
  /// A mode's button, registered under the mode's `selectOperation`.
  template <AnimalModeId Id>
  void select() {
    const AnimalMode& mode = animalMode(Id);
    choose(mode.flag, mode.selectOperation);
  }
  /// The farm run's numbered levels: every flag 0, so that no animal mode's keys move.
  void _farmrun();
  /// Loads "MainMenu"; writes no flag.
  void _back();

 private:
  /// Records ("Select", `operation`) and writes every flag: 1 for `flag`, 0 for the rest.
  void choose(std::string_view flag, std::string_view operation);
};
