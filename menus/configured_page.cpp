/*
 * Both public functions fetch one address from the services and hand it to open(), which either
 * logs the missing entry or asks the service to open the page.
 */
#include "menus/configured_page.h"

#include "platform/core/game_object.h"
#include "platform/engine/engine.h"
#include "platform/services/services.h"

namespace configured_page {
namespace {

void open(const engine::Component& by, std::string_view operation, const std::string& address,
          std::string_view entry) {
  if (address.empty()) {
    by.engine().log().error(by.gameObject().path() + "#" + by.kindName() + " " +
                            std::string(operation) + ": config/game.json has no " +
                            std::string(entry) + "; nothing opened");
    return;
  }
  // Refused schemes are the service's error line; nothing here adds to it.
  by.engine().system<engine::Services>().openAddress(address);
}

}  // namespace

void openPrivacy(const engine::Component& by, std::string_view operation) {
  engine::Services& services = by.engine().system<engine::Services>();
  open(by, operation, services.config().privacyAddress, "\"privacyAddress\"");
}

void openMoreApps(const engine::Component& by, std::string_view operation) {
  engine::AdMediation* ads = by.engine().system<engine::Services>().adMediation();
  // A missing mediation service is treated like a missing address: the empty string takes the
  // error branch in open(), so the press ends in a log line and not in a null dereference.
  open(by, operation, ads ? ads->moreAppsAddress() : std::string(),
       "\"adMediation\" \"moreAppsAddress\"");
}

}  // namespace configured_page
