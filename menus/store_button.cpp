#include "menus/store_button.h"

#include <string>

#include "platform/core/game_object.h"
#include "platform/engine/engine.h"

namespace store_button {

void bind(engine::Component& owner, engine::Ref<engine::Button>& button, const char* operation,
          void (TolvaneAds::*open)()) {
  std::string where = owner.gameObject().path() + "#" + owner.kindName();
  engine::Button* found = owner.gameObject().getComponent<engine::Button>();
  button.reset(found);
  if (!found) {
    owner.engine().log().error(where + ": its object has no Button to bind " + operation + " to");
    return;
  }
  // The listener lives with the button, which may outlive this component: it keeps handles
  // and texts, never the component itself.
  engine::Ref<TolvaneAds> bound(TolvaneAds::Instance());
  found->addListener(operation, [bound, open, where, operation] {
    TolvaneAds* ads = bound.get();
    if (!ads) ads = TolvaneAds::Instance();
    if (ads) {
      (ads->*open)();
    } else if (engine::Engine* game = engine::Engine::current()) {
      game->log().error(where + " " + operation +
                        ": no TolvaneAds in the loaded scenes; nothing opened");
    }
  });
}

}  // namespace store_button
