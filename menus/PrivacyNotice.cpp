/*
 * Fills the notice from the loaded configuration on creation and passes link presses to
 * configured_page::openPrivacy. Both read privacyAddress, so the text shown and the page opened
 * belong together.
 */
#include "menus/PrivacyNotice.h"

#include "menus/configured_page.h"

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/engine/engine.h"
#include "platform/services/services.h"

RC_REGISTER_COMPONENT(PrivacyNotice, [](auto& k) {
  k.field("addressText", &PrivacyNotice::addressText);
  k.field("lead", &PrivacyNotice::lead);
  k.field("noAddress", &PrivacyNotice::noAddress);
  k.operation("OpenPolicy", &PrivacyNotice::OpenPolicy);
});

void PrivacyNotice::onCreate() {
  const std::string& address = engine().system<engine::Services>().config().privacyAddress;
  // noAddress replaces the whole text, so it has to read well without the lead.
  if (engine::Text* text = wired(addressText))
    text->text = address.empty() ? noAddress : lead + address;
}

void PrivacyNotice::OpenPolicy() {
  configured_page::openPrivacy(*this, "OpenPolicy");
}
