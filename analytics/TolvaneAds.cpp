#include "analytics/TolvaneAds.h"

#include <memory>
#include <stdexcept>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/engine/engine.h"
#include "platform/services/services.h"

RC_REGISTER_COMPONENT(TolvaneAds, [](auto& k) {
  k.operation("RateUs", &TolvaneAds::RateUs);
  k.operation("MoreApps", &TolvaneAds::MoreApps);
});

engine::Ref<TolvaneAds> TolvaneAds::_instance;

namespace {

// The instance made when the scene search could not run: it belongs to no scene object, so
// it is kept here for the rest of the run.
std::unique_ptr<TolvaneAds> gDetached;

engine::Engine& runningEngine() {
  engine::Engine* e = engine::Engine::current();
  if (!e) throw std::runtime_error("no game engine is running");
  return *e;
}

engine::AdMediation& adMediation() {
  engine::AdMediation* ads = runningEngine().system<engine::Services>().adMediation();
  if (!ads) throw std::runtime_error("no ad mediation service is loaded");
  return *ads;
}

void openOrThrow(const std::string& address) {
  std::string failure = runningEngine().system<engine::Services>().tryOpenAddress(address);
  if (!failure.empty()) throw std::runtime_error(failure);
}

// What an error line says when a listener or service threw something that is no
// std::exception: a store button must never take the press handler down with it.
constexpr const char* kUnknownFailure = "unknown failure while opening a store page";

void logError(const std::string& line) {
  if (engine::Engine* e = engine::Engine::current()) e->log().error(line);
}

}  // namespace

void TolvaneAds::onCreate() {
  if (!_instance) {
    _instance.reset(this);
  } else if (_instance.get() != this) {
    gameObject().destroy();  // the first registered instance wins
  }
}

TolvaneAds* TolvaneAds::Instance() {
  if (!_instance) {
    try {
      _instance.reset(runningEngine().scene().findComponent<TolvaneAds>());
    } catch (const std::exception& failure) {
      if (engine::Engine* e = engine::Engine::current()) e->log().info(failure.what());
      gDetached = std::make_unique<TolvaneAds>();
      _instance.reset(gDetached.get());
    }
  }
  return _instance.get();
}

void TolvaneAds::RateUs() {
  try {
    engine::AdMediation& ads = adMediation();
    openOrThrow(ads.rateUsAddress());
    runningEngine().log().info("RateUs");
  } catch (const std::exception& failure) {
    logError(failure.what());
  } catch (...) {
    logError(kUnknownFailure);
  }
}

void TolvaneAds::MoreApps() {
  try {
    runningEngine().log().info("MoreApps");
    engine::AdMediation& ads = adMediation();
    openOrThrow(ads.moreAppsAddress());
  } catch (const std::exception& failure) {
    logError(failure.what());
  } catch (...) {
    logError(kUnknownFailure);
  }
}
