/*
 * Turns the menu's button presses into scene loads, panel switches and service calls. Scenes bind
 * to the handlers through the strings registered here, so those names have to stay as they are.
 * Leaving the game takes two presses: _exit merely opens the panel, and yes() or no() then quits
 * or closes it. Rating and further games go through the TolvaneAds instance.
 */
#include "menus/MainMenu.h"

#include <string>

#include "analytics/CustomAnalytics.h"
#include "analytics/TolvaneAds.h"
#include "menus/configured_page.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/engine/engine.h"
#include "platform/services/services.h"

RC_REGISTER_COMPONENT(MainMenu, [](auto& k) {
  k.field("_exitpannel", &MainMenu::_exitpannel);
  k.operation("_play", &MainMenu::_play);
  k.operation("_exit", &MainMenu::_exit);
  k.operation("yes", &MainMenu::yes);
  k.operation("no", &MainMenu::no);
  k.operation("_rateus", &MainMenu::_rateus);
  k.operation("_moregame", &MainMenu::_moregame);
  k.operation("_privacy", &MainMenu::_privacy);
});

namespace {

// The first texts of "Play ", "Exit " and "More " end in a blank on purpose: the reports
// built on these events know them by that name.
void record(const char* first) {
  CustomAnalytics::logLevelStarted(first, "MainMenu");
}

}  // namespace

void MainMenu::onStart() {
  // Nothing in this component restores the time-out when the menu is left.
  engine().system<engine::Services>().setSleepTimeout(engine::Services::kNeverSleep);
}

void MainMenu::_play() {
  // Recorded before the scene load is asked for; yes() keeps the same order around quitting.
  record("Play ");
  engine().loadScene("LevelSelection");
}

void MainMenu::_exit() {
  record("Exit ");
  if (engine::GameObject* panel = wired(_exitpannel)) panel->setActive(true);
}

void MainMenu::yes() {
  record("Exit_Yes");
  engine().system<engine::Services>().quit();
}

void MainMenu::no() {
  record("Exit_No");
  if (engine::GameObject* panel = wired(_exitpannel)) panel->setActive(false);
}

void MainMenu::_rateus() {
  record("Rate");
  // Looked up at the press and not kept, since the instance may have come or gone since the menu
  // started.
  if (TolvaneAds* ads = TolvaneAds::Instance())
    ads->RateUs();
  else
    engine().log().error(gameObject().path() +
                         "#MainMenu _rateus: no TolvaneAds in the loaded scenes; nothing opened");
}

void MainMenu::_moregame() {
  record("More ");
  if (TolvaneAds* ads = TolvaneAds::Instance())
    ads->MoreApps();
  else
    engine().log().error(gameObject().path() +
                         "#MainMenu _moregame: no TolvaneAds in the loaded scenes; nothing opened");
}

void MainMenu::_privacy() {
  configured_page::openPrivacy(*this, "_privacy");
}
