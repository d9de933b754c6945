/*
 * Passes its button and TolvaneAds::RateUs to store_button::bind, which does the listening.
 */
#include "menus/RateUS.h"

#include "menus/store_button.h"
#include "platform/core/registry.h"

RC_REGISTER_COMPONENT(RateUS, [](auto& k) { k.field("RateUSButton", &RateUS::RateUSButton); });

void RateUS::onStart() {
  store_button::bind(*this, RateUSButton, "RateUs", &TolvaneAds::RateUs);
}
