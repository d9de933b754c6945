#pragma once
// Opening a page whose address comes from config/game.json (the privacy page, the maker's
// other games): with no address configured, the press is one error line naming the button's
// component and the missing entry, and nothing is opened.

#include <string>
#include <string_view>

#include "platform/core/component.h"

namespace configured_page {

/// The privacy page ("privacyAddress"), for the press of `operation` on `by`.
void openPrivacy(const engine::Component& by, std::string_view operation);
/// The more-apps page of the ad mediation service ("adMediation" "moreAppsAddress").
void openMoreApps(const engine::Component& by, std::string_view operation);

}  // namespace configured_page
