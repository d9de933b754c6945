#include "menus/ModeSelection.h"

#include "analytics/CustomAnalytics.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/storage/settings.h"
#include "progress/MoodManager.h"

RC_REGISTER_COMPONENT(ModeSelection, [](auto& k) {
  k.operation("_horsemood", &ModeSelection::_horsemood);
  k.operation("_lionemood", &ModeSelection::_lionemood);
  k.operation("_sheepemood", &ModeSelection::_sheepemood);
  k.operation("_cowmood", &ModeSelection::_cowmood);
  k.operation("_Deermood", &ModeSelection::_Deermood);
  k.operation("_Dogmood", &ModeSelection::_Dogmood);
  k.operation("_back", &ModeSelection::_back);
});

void ModeSelection::choose(size_t mode, const char* operation) {
  CustomAnalytics::logLevelStarted("Select", operation);
  // All six, also those that already hold the right value: the flags stay exclusive whatever
  // an earlier version of the game left in the store.
  engine::SettingsStore& settings = engine().settings();
  for (size_t i = 0; i < kAnimalModes.size(); ++i)
    settings.setInt(kAnimalModes[i].flag, i == mode ? 1 : 0);
}

void ModeSelection::_horsemood() {
  choose(0, "_horsemood");
}
void ModeSelection::_lionemood() {
  choose(1, "_lionemood");
}
void ModeSelection::_sheepemood() {
  choose(2, "_sheepemood");
}
void ModeSelection::_cowmood() {
  choose(3, "_cowmood");
}
void ModeSelection::_Deermood() {
  choose(4, "_Deermood");
}
void ModeSelection::_Dogmood() {
  choose(5, "_Dogmood");
}

void ModeSelection::_back() {
  CustomAnalytics::logLevelStarted("Back", "MainMenu");
  engine().loadScene("MainMenu");
}
