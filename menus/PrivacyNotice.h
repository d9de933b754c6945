#pragma once
// The start screen's privacy notice: shows where the privacy policy is (the "privacyAddress"
// of config/game.json, so the screen never goes stale when the address changes) and opens it
// from its link button.

#include <string>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/ui/text.h"

class PrivacyNotice : public engine::Component {
 public:
  /// The text that names the address.
  engine::Ref<engine::Text> addressText;
  /// Written before the address: "Privacy policy: ".
  std::string lead;
  /// Shown instead of the address when none is configured.
  std::string noAddress;

  /// Writes lead + address (or `noAddress`) into `addressText`.
  void onCreate() override;
  /// Opens the privacy address; without one, an error line and nothing opened.
  void OpenPolicy();
};
