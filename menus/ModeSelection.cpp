#include "menus/ModeSelection.h"

#include <string>
#include <utility>

#include "analytics/CustomAnalytics.h"
#include "platform/core/registry.h"
#include "platform/core/settings.h"
#include "platform/engine/engine.h"

namespace {

template <class Builder, size_t... I>
void declareModeButtons(Builder& k, std::index_sequence<I...>) {
  (k.operation(std::string(kAnimalModes[I].selectOperation),
               &ModeSelection::select<static_cast<AnimalModeId>(I)>),
   ...);
}

}  // namespace

RC_REGISTER_COMPONENT(ModeSelection, [](auto& k) {
  declareModeButtons(k, std::make_index_sequence<kAnimalModeCount>());
  k.operation("_farmrun", &ModeSelection::_farmrun);
  k.operation("_back", &ModeSelection::_back);
});

void ModeSelection::choose(std::string_view flag, std::string_view operation) {
  CustomAnalytics::logLevelStarted("Select", std::string(operation));
  // Every flag, also those that already hold the right value: the flags stay exclusive
  // whatever an earlier version of the game left in the store.
  engine::SettingsStore& settings = engine().settings();
  for (const AnimalMode& mode : kAnimalModes)
    settings.setInt(mode.flag, mode.flag == flag ? 1 : 0);
}

void ModeSelection::_farmrun() {
  // No flag matches: the truck's finish writes no animal mode's unlock in a numbered level.
  choose("", "_farmrun");
}

void ModeSelection::_back() {
  CustomAnalytics::logLevelStarted("Back", "MainMenu");
  engine().loadScene("MainMenu");
}
