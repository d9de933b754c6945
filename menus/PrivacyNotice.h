#pragma once
// The start screen's privacy notice: shows where the privacy policy is (the "privacyAddress"
// of config/game.json, so the screen never goes stale when the address changes), opens it from
// its link button, and goes on to the main menu. Once the player has continued past it, later
// starts go straight on to the main menu without showing it again.

#include <cstdint>
#include <string>
#include <string_view>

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
  /// The place in the build (scenes/build.json) of the scene that continuing goes on to.
  int32_t nextBuildIndex = 1;

  /// Stored as 1 once the player has continued past the notice; any other value shows it.
  static constexpr std::string_view kSeenKey = "PrivacyNoticeSeen";

  /// Writes lead + address (or `noAddress`) into `addressText`; a notice already continued past
  /// hides its screen and goes on to the next scene at the end of this frame.
  void onCreate() override;
  /// Opens the privacy address; without one, an error line and nothing opened.
  void OpenPolicy();
  /// Remembers that the notice has been continued past and goes on to the next scene.
  void Continue();

 private:
  /// Whether the build has a scene at `nextBuildIndex`; an error line naming the field if not.
  bool nextSceneExists() const;
};
