#pragma once
// The outside services the game reaches: analytics, the ad mediation service (store
// addresses), opening addresses, quitting, the screen's sleep time-out and the package
// identifier.
//
// The front end installs them once, before the first scene loads:
//
//   engine::installServices(engine, {.headless = true,
//                                    .dataDir = dataDir,           // "" = nothing on disk
//                                    .configFile = root / "config/game.json",
//                                    .openOut = &std::cout});
//
// The game reaches them through `engine.system<Services>()`.

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/services/analytics_service.h"

namespace engine {

/// What config/game.json holds. Every entry is optional.
struct GameConfig {
  /// "packageIdentifier": the application's package identifier.
  std::string packageIdentifier{};
  /// "privacyAddress": the page with the privacy text.
  std::string privacyAddress{};
  /// "adMediation": {"rateUsAddress": ..., "moreAppsAddress": ...}; absent when the file
  /// has no such section.
  struct AdMediation {
    std::string rateUsAddress{};
    std::string moreAppsAddress{};
  };
  std::optional<AdMediation> adMediation{};
};

/// Reads a game config file. nullopt with `error` set (file, field, what is wrong) when the
/// file can't be read or is not a valid config.
std::optional<GameConfig> readGameConfig(const std::filesystem::path& file, std::string& error);
/// The same, from text; `fileName` is for messages.
std::optional<GameConfig> parseGameConfig(std::string_view text, const std::string& fileName,
                                          std::string& error);

/// The ad mediation service: holds the store addresses configured with it.
class AdMediation {
 public:
  explicit AdMediation(GameConfig::AdMediation addresses) : addresses_(std::move(addresses)) {}
  const std::string& rateUsAddress() const { return addresses_.rateUsAddress; }
  const std::string& moreAppsAddress() const { return addresses_.moreAppsAddress; }

 private:
  GameConfig::AdMediation addresses_;
};

struct ServicesOptions {
  /// No window: addresses are written as "open ADDRESS" lines to `openOut` instead.
  bool headless = true;
  /// Where analytics.jsonl goes; empty keeps events in memory and writes nothing.
  std::filesystem::path dataDir{};
  /// config/game.json; empty or missing means no package identifier and no ad mediation
  /// (missing, with a warning line).
  std::filesystem::path configFile{};
  /// Where headless "open ADDRESS" lines go; nullptr is standard output.
  std::ostream* openOut = nullptr;
  /// The program that opens addresses when not headless.
  std::string opener = "xdg-open";
};

class Services : public EngineSystem {
 public:
  explicit Services(Engine& engine);
  ~Services() override;

  /// Sets up from `options`: reads the config and starts a fresh local analytics service. A
  /// bad config file is an error line naming the file and entry, and leaves the config empty;
  /// a config file named but missing is a warning line.
  void configure(const ServicesOptions& options);

  // Analytics.
  AnalyticsService& analytics() { return *analytics_; }
  void setAnalytics(std::unique_ptr<AnalyticsService> service);
  /// Sends one event through the analytics service, then tells the event listeners.
  /// Throws what the service throws; listeners hear only recorded events.
  void sendEvent(std::string_view name);
  /// Called with each recorded event name. Returns an id for `removeEventListener`.
  int addEventListener(std::function<void(const std::string&)> listener);
  void removeEventListener(int id);

  // Ad mediation.
  /// The loaded ad mediation service, or nullptr when none is configured.
  AdMediation* adMediation() { return adMediation_ ? &*adMediation_ : nullptr; }
  void setAdMediation(std::optional<GameConfig::AdMediation> addresses);

  // Addresses.
  /// Opens `address` with the system (headless: writes "open ADDRESS"). A refused or failed
  /// address is an error line. Returns "" when opened, otherwise the reason.
  std::string openAddress(std::string_view address);
  /// The same without the error line, for callers that report failures themselves.
  std::string tryOpenAddress(std::string_view address);
  /// Called with each address opened. Returns an id for `removeOpenListener`.
  int addOpenListener(std::function<void(const std::string&)> listener);
  void removeOpenListener(int id);
  /// Where headless "open ADDRESS" lines go from now on; nullptr is standard output.
  void setOpenOut(std::ostream* out) { options_.openOut = out; }
  std::ostream* openOut() const { return options_.openOut; }
  /// Waits for the opener programs started so far (tests); returns their exit codes.
  std::vector<int> waitForOpeners();

  // Application.
  /// Ends the game after this frame.
  void quit();
  /// Seconds of no input before the screen may sleep, or one of the two values below. The
  /// window front end applies it.
  int sleepTimeout() const { return sleepTimeout_; }
  void setSleepTimeout(int seconds) { sleepTimeout_ = seconds; }
  static constexpr int kNeverSleep = -1;
  static constexpr int kSystemSetting = -2;
  /// The application's package identifier; "" when none is configured.
  const std::string& packageIdentifier() const { return config_.packageIdentifier; }
  const GameConfig& config() const { return config_; }

  void endOfFrame() override;

 private:
  template <class F>
  struct Listeners {
    std::vector<std::pair<int, std::function<F>>> list;
    int nextId = 1;
  };

  Engine& engine_;
  ServicesOptions options_;
  GameConfig config_;
  std::unique_ptr<AnalyticsService> analytics_;
  std::optional<AdMediation> adMediation_;
  Listeners<void(const std::string&)> eventListeners_;
  Listeners<void(const std::string&)> openListeners_;
  std::vector<int> openerPids_;
  int sleepTimeout_ = kSystemSetting;
};

/// The one entry point a front end calls: makes the engine's Services and configures them.
Services& installServices(Engine& engine, const ServicesOptions& options);

}  // namespace engine
