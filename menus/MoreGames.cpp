/*
 * Hands its button to store_button::bind at start-up, with TolvaneAds::MoreApps as the call for a
 * press.
 */
#include "menus/MoreGames.h"

#include "menus/store_button.h"
#include "platform/core/registry.h"

RC_REGISTER_COMPONENT(MoreGames,
                      [](auto& k) { k.field("MoreAppsButton", &MoreGames::MoreAppsButton); });

void MoreGames::onStart() {
  store_button::bind(*this, MoreAppsButton, "MoreApps", &TolvaneAds::MoreApps);
}
