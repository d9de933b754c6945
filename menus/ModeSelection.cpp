#include "menus/ModeSelection.h"

#include "analytics/CustomAnalytics.h"
#include "platform/core/registry.h"
#include "platform/core/settings.h"
#include "platform/engine/engine.h"
#include "progress/animal_modes.h"

RC_REGISTER_COMPONENT(ModeSelection, [](auto& k) {
  k.operation("_horsemood", &ModeSelection::_horsemood);
  k.operation("_lionemood", &ModeSelection::_lionemood);
  k.operation("_sheepemood", &ModeSelection::_sheepemood);
  k.operation("_cowmood", &ModeSelection::_cowmood);
  k.operation("_Deermood", &ModeSelection::_Deermood);
  k.operation("_Dogmood", &ModeSelection::_Dogmood);
  k.operation("_farmrun", &ModeSelection::_farmrun);
  k.operation("_back", &ModeSelection::_back);
});

void ModeSelection::choose(std::string_view flag, const char* operation) {
  CustomAnalytics::logLevelStarted("Select", operation);
  // All six, also those that already hold the right value: the flags stay exclusive whatever
  // an earlier version of the game left in the store.
  engine::SettingsStore& settings = engine().settings();
  for (const AnimalMode& mode : kAnimalModes)
    settings.setInt(mode.flag, mode.flag == flag ? 1 : 0);
}

void ModeSelection::_horsemood() {
  choose("MHorse", "_horsemood");
}
void ModeSelection::_lionemood() {
  choose("MLion", "_lionemood");
}
void ModeSelection::_sheepemood() {
  choose("MSheep", "_sheepemood");
}
void ModeSelection::_cowmood() {
  choose("MCow", "_cowmood");
}
void ModeSelection::_Deermood() {
  choose("MDeer", "_Deermood");
}
void ModeSelection::_Dogmood() {
  choose("MDog", "_Dogmood");
}

void ModeSelection::_farmrun() {
  // No flag matches: the truck's finish writes no animal mode's unlock in a numbered level.
  choose("", "_farmrun");
}

void ModeSelection::_back() {
  CustomAnalytics::logLevelStarted("Back", "MainMenu");
  engine().loadScene("MainMenu");
}
