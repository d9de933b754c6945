/*
 * Parses the game's JSON config and carries out what the game asks of the outside world: sending
 * events, opening addresses, quitting. configure() sets the state the rest relies on: the options,
 * the config, then the store addresses and the analytics service made from them. sendEvent and
 * tryOpenAddress share one shape: act first, and on success tell a copy of the listener list.
 * Opener programs run unwaited; their process ids gather in openerPids_, which endOfFrame,
 * waitForOpeners and the destructor pass to reapPrograms.
 */
#include "platform/services/services.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <ostream>
#include <sstream>

#include "platform/data/json_with_positions.h"
#include "platform/services/address_opener.h"

namespace engine {

namespace {

// The config's messages have always named JSON's own types ("string", "number").
const char* typeName(const json::Value& value) {
  switch (value.type) {
    case json::Type::Int:
    case json::Type::Float:
      return "number";
    case json::Type::String:
      return "string";
    default:
      return json::typeName(value.type);
  }
}

// Reads an optional text entry; a present entry of another type is an error.
bool readText(const json::Value& object, const char* key, const std::string& where,
              std::string& out, std::string& error) {
  const json::Value* entry = object.find(key);
  // Absent and null both leave `out` as it was, so the field keeps its empty default.
  if (!entry || entry->isNull()) return true;
  if (entry->type != json::Type::String) {
    error = where + ": \"" + key + "\" must be a text, not " + typeName(*entry);
    return false;
  }
  out = std::string(entry->text);
  return true;
}

}  // namespace

// Stops at the first problem, so `error` describes one fault and no half-filled config gets out.
// With `fileName` "game.json", {"privacyAddress": 5} gives: game.json: "privacyAddress" must be a
// text, not number.
std::optional<GameConfig> parseGameConfig(std::string_view text, const std::string& fileName,
                                          std::string& error) {
  json::Document document;
  json::ParseError pe;
  if (!json::parse(text, document, pe)) {
    error = fileName + ": not valid JSON at " + json::describe(pe);
    return std::nullopt;
  }
  const json::Value& doc = document.root();
  if (doc.type != json::Type::Object) {
    error = fileName + ": the config must be an object, not " + typeName(doc);
    return std::nullopt;
  }
  // Refusing unknown names turns a misspelt entry into an error instead of a setting silently
  // lost. A new top-level entry must be added here as well as read below.
  static const char* const kKnown[] = {"packageIdentifier", "privacyAddress", "adMediation"};
  for (const json::Member& m : doc.members) {
    if (std::find(std::begin(kKnown), std::end(kKnown), m.key) == std::end(kKnown)) {
      error = fileName + ": unknown entry \"" + std::string(m.key) + "\"";
      return std::nullopt;
    }
  }
  GameConfig config;
  if (!readText(doc, "packageIdentifier", fileName, config.packageIdentifier, error) ||
      !readText(doc, "privacyAddress", fileName, config.privacyAddress, error))
    return std::nullopt;
  const json::Value* ads = doc.find("adMediation");
  // null counts as no section, but {} is a section with two empty addresses, and setAdMediation
  // then makes a service from it.
  if (ads && !ads->isNull()) {
    std::string where = fileName + ": adMediation";
    if (ads->type != json::Type::Object) {
      error = where + " must be an object, not " + typeName(*ads);
      return std::nullopt;
    }
    for (const json::Member& m : ads->members) {
      if (m.key != "rateUsAddress" && m.key != "moreAppsAddress") {
        error = where + ": unknown entry \"" + std::string(m.key) + "\"";
        return std::nullopt;
      }
    }
    GameConfig::AdMediation addresses;
    if (!readText(*ads, "rateUsAddress", where, addresses.rateUsAddress, error) ||
        !readText(*ads, "moreAppsAddress", where, addresses.moreAppsAddress, error))
      return std::nullopt;
    config.adMediation = std::move(addresses);
  }
  return config;
}

std::optional<GameConfig> readGameConfig(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = file.string() + ": cannot be read";
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return parseGameConfig(text.str(), file.string(), error);
}

// An in-memory service stands in until configure(), because analytics() and sendEvent dereference
// analytics_ without a null check.
Services::Services(Engine& engine)
    : engine_(engine), analytics_(std::make_unique<LocalAnalytics>(std::filesystem::path{})) {}

// Not waiting keeps an opener that is still running from holding up the shutdown.
Services::~Services() {
  reapPrograms(openerPids_, /*wait=*/false);
}

// A repeated call keeps the listeners, the sleep time-out and the opener process ids, but replaces
// the analytics service. One given to setAnalytics must therefore be set after this.
void Services::configure(const ServicesOptions& options) {
  options_ = options;
  config_ = {};
  if (!options.configFile.empty()) {
    std::error_code ec;
    // The error_code overload returns false instead of throwing, so a path that can't be examined
    // takes the warning branch too.
    if (std::filesystem::exists(options.configFile, ec)) {
      std::string error;
      if (auto config = readGameConfig(options.configFile, error))
        config_ = std::move(*config);
      else
        engine_.log().error("game config: " + error + "; going on without store addresses");
    } else {
      engine_.log().info("warning: game config " + options.configFile.string() +
                         " is missing; the game runs without store addresses");
    }
  }
  // Passed even when empty, so that addresses from an earlier configuration don't linger.
  setAdMediation(config_.adMediation);
  auto local = std::make_unique<LocalAnalytics>(options.dataDir);
  // Set before the move into analytics_, whose type AnalyticsService has no such setter. This
  // object owns the service, so the captured `this` stays valid for it.
  local->setFailureReport(
      [this](const std::string& problem) { engine_.log().error("analytics: " + problem); });
  analytics_ = std::move(local);
}

void Services::setAnalytics(std::unique_ptr<AnalyticsService> service) {
  analytics_ =
      service ? std::move(service) : std::make_unique<LocalAnalytics>(std::filesystem::path{});
}

void Services::sendEvent(std::string_view name) {
  analytics_->logEvent(name);
  std::string text(name);
  // Because the loop runs over a copy, a listener added during this event first hears the next
  // one, and one removed by an earlier listener is still called this time.
  auto listeners = eventListeners_.list;  // a listener may remove itself
  for (auto& [id, listener] : listeners)
    listener(text);
}

int Services::addEventListener(std::function<void(const std::string&)> listener) {
  int id = eventListeners_.nextId++;
  eventListeners_.list.emplace_back(id, std::move(listener));
  return id;
}

void Services::removeEventListener(int id) {
  // Ids count up and are not handed out again, so a stale id matches nothing and does nothing.
  // Open listeners are numbered separately: id 1 can exist in both lists.
  std::erase_if(eventListeners_.list, [id](const auto& e) { return e.first == id; });
}

// Both branches destroy the AdMediation held before, so a pointer taken from adMediation() must be
// fetched again afterwards.
void Services::setAdMediation(std::optional<GameConfig::AdMediation> addresses) {
  if (addresses)
    adMediation_.emplace(std::move(*addresses));
  else
    adMediation_.reset();
}

std::string Services::tryOpenAddress(std::string_view address) {
  // Checked before the headless branch, so a headless run refuses the same addresses as one with a
  // window.
  if (std::string why = checkAddress(address); !why.empty())
    return "refused to open \"" + std::string(address) + "\": " + why;
  std::string text(address);
  if (options_.headless) {
    std::ostream& out = options_.openOut ? *options_.openOut : std::cout;
    out << "open " << text << std::endl;
  } else {
    SpawnResult started = spawnProgram(options_.opener, {text});
    if (!started.error.empty()) return "cannot open \"" + text + "\": " + started.error;
    // Opened means that the program started: how it ended isn't known yet, and the listeners below
    // are told without waiting for it.
    openerPids_.push_back(started.pid);
  }
  auto listeners = openListeners_.list;
  for (auto& [id, listener] : listeners)
    listener(text);
  return "";
}

std::string Services::openAddress(std::string_view address) {
  std::string failure = tryOpenAddress(address);
  if (!failure.empty()) engine_.log().error(failure);
  return failure;
}

int Services::addOpenListener(std::function<void(const std::string&)> listener) {
  int id = openListeners_.nextId++;
  openListeners_.list.emplace_back(id, std::move(listener));
  return id;
}

void Services::removeOpenListener(int id) {
  std::erase_if(openListeners_.list, [id](const auto& e) { return e.first == id; });
}

// The exit codes of openers collected earlier by endOfFrame are not among these, as it drops what
// reapPrograms returns.
std::vector<int> Services::waitForOpeners() {
  return reapPrograms(openerPids_, /*wait=*/true);
}

void Services::quit() {
  engine_.requestQuit();
}

void Services::endOfFrame() {
  // The opener hands the address to the desktop and ends; collect it so no zombie is left.
  if (!openerPids_.empty()) reapPrograms(openerPids_, /*wait=*/false);
}

Services& installServices(Engine& engine, const ServicesOptions& options) {
  Services& services = engine.system<Services>();
  services.configure(options);
  return services;
}

}  // namespace engine
