#include "menus/PrivacyNotice.h"

#include <optional>

#include "menus/configured_page.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/settings.h"
#include "platform/engine/engine.h"
#include "platform/services/services.h"

RC_REGISTER_COMPONENT(PrivacyNotice, [](auto& k) {
  k.field("addressText", &PrivacyNotice::addressText);
  k.field("lead", &PrivacyNotice::lead);
  k.field("noAddress", &PrivacyNotice::noAddress);
  k.field("nextBuildIndex", &PrivacyNotice::nextBuildIndex);
  k.operation("OpenPolicy", &PrivacyNotice::OpenPolicy);
  k.operation("Continue", &PrivacyNotice::Continue);
});

void PrivacyNotice::onCreate() {
  const std::string& address = engine().system<engine::Services>().config().privacyAddress;
  if (engine::Text* text = wired(addressText))
    text->text = address.empty() ? noAddress : lead + address;
  // The player has read it once; coming back to the first scene (from the free drive, at a
  // later start) should not put it in the way again. Hidden, so that the one frame before the
  // switch shows none of it.
  if (engine().settings().getInt(kSeenKey) == 1 && nextSceneExists()) {
    gameObject().setActive(false);
    engine().loadScene(nextBuildIndex);
  }
}

void PrivacyNotice::OpenPolicy() {
  configured_page::openPrivacy(*this, "OpenPolicy");
}

void PrivacyNotice::Continue() {
  engine().settings().setInt(kSeenKey, 1);
  if (nextSceneExists()) engine().loadScene(nextBuildIndex);
}

bool PrivacyNotice::nextSceneExists() const {
  const engine::SceneProvider* scenes = engine().sceneProvider();
  if (scenes && scenes->nameAt(nextBuildIndex)) return true;
  engine().log().error(gameObject().path() + "#" + kindName() + " nextBuildIndex: the build " +
                       "(scenes/build.json) has no scene at " + std::to_string(nextBuildIndex) +
                       "; the start screen stays");
  return false;
}
