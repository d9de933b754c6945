/*
 * Builds store addresses from texts held in one function-local static and hands them to the
 * running engine's services. The texts are made once, by whichever accessor is called first, so a
 * first call without an engine leaves the package name empty for the run. Opening an address
 * without an engine does nothing.
 */
#include "analytics/AGameUtils.h"

#include "platform/engine/engine.h"
#include "platform/services/services.h"

namespace {

struct Texts {
  std::string packageName;
  std::string moreAppsDn;
};

// Fixed on first use, as the platform reports them at that moment.
const Texts& texts() {
  static const Texts t = [] {
    Texts made;
    if (engine::Engine* e = engine::Engine::current())
      made.packageName = e->system<engine::Services>().packageIdentifier();
    return made;
  }();
  return t;
}

void openAddress(const std::string& address) {
  if (engine::Engine* e = engine::Engine::current())
    e->system<engine::Services>().openAddress(address);
}

}  // namespace

const std::string& AGameUtils::PACKAGE_NAME() {
  return texts().packageName;
}

const std::string& AGameUtils::MORE_APPS_DN() {
  return texts().moreAppsDn;
}

void AGameUtils::rateUsLink() {
  openAddress("market://details?id=" + PACKAGE_NAME());
}

void AGameUtils::moreAppsLink() {
  openAddress("market://search?q=pub:" + MORE_APPS_DN());
}
