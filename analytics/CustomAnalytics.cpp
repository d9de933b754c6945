#include "analytics/CustomAnalytics.h"

#include <exception>
#include <functional>

#include "platform/core/settings.h"
#include "platform/engine/engine.h"
#include "platform/services/services.h"

int32_t CustomAnalytics::ConsentValue = -1;

namespace {

std::string underscored(std::string text) {
  for (char& c : text)
    if (c == ' ') c = '_';
  return text;
}

void info(const std::string& line) {
  if (engine::Engine* e = engine::Engine::current()) e->log().info(line);
}

// The guarded section: the event and its lines after it. Anything that fails inside is
// written as one debug line and goes no further, so the caller's press or trigger carries on.
// It is an ordinary line, not an error line: a lost event is the analytics service's trouble,
// never the game's.
void guarded(const std::string& event, std::initializer_list<std::string> lines) {
  engine::Engine* e = engine::Engine::current();
  if (!e) return;  // no game running: nowhere to send or log
  try {
    e->system<engine::Services>().sendEvent(event);
    for (const std::string& line : lines)
      e->log().info(line);
  } catch (const std::exception& failure) {
    e->log().info("Analytics: Error in Analytics: " + engine::describeFailure(failure));
  } catch (...) {
    // A service or log sink may throw something that is no std::exception; it must not
    // reach the caller either.
    e->log().info("Analytics: Error in Analytics: unknown failure");
  }
}

}  // namespace

void CustomAnalytics::logLevelStarted(const std::string& level, const std::string& levelNo) {
  info("level  " + level);
  guarded("level_started_" + level + "_" + levelNo,
          {"Analytics: level_started" + level + "_" + levelNo,
           "Analytics: logLevelStarted:" + level + ":" + levelNo});
}

void CustomAnalytics::logLevelStarted(const std::string& /*world*/, const std::string& level,
                                      const std::string& levelNo) {
  std::string l = underscored(level);
  guarded("level_started_" + l + "_" + levelNo, {"Analytics: level_started" + l + "_" + levelNo});
}

void CustomAnalytics::logLevelFailed(const std::string& level, const std::string& levelNo) {
  std::string l = underscored(level);
  guarded("level_failed_" + l + "_" + levelNo, {"Analytics: level_failed_" + l + "_" + levelNo});
}

void CustomAnalytics::logLevelFailed(const std::string& world, const std::string& level,
                                     const std::string& levelNo) {
  std::string l = underscored(level);
  guarded("level_failed_" + l + "_" + levelNo,
          {"Analytics: level_failed_" + l + "_" + levelNo,
           "Analytics: logLevelFailed:" + world + ":" + l + ":" + levelNo});
}

void CustomAnalytics::logLevelCompleted(const std::string& level, const std::string& levelNo) {
  std::string l = underscored(level);
  guarded("level_completed_" + l + "_" + levelNo,
          {"Analytics: level_completed_" + l + "_" + levelNo});
}

void CustomAnalytics::logLevelCompleted(const std::string& /*world*/, const std::string& level,
                                        const std::string& levelNo) {
  logLevelCompleted(level, levelNo);
}

void CustomAnalytics::logDesignEvent(const std::string& eventName) {
  std::string name = underscored(eventName);
  guarded(name, {"Analytics: " + name});
}

void CustomAnalytics::logNotificationOpened(const std::string& level) {
  info("level  " + level);
  guarded("Open_" + level, {"Analytics: Open_" + level});
}

int32_t CustomAnalytics::getConsentValue() {
  if (ConsentValue <= 1) {
    if (engine::Engine* e = engine::Engine::current())
      ConsentValue = e->settings().getInt("ConsentValue");
  }
  return ConsentValue;
}

void recordGameplayEvent(const std::string& name) {
  engine::Engine* e = engine::Engine::current();
  int32_t level = e ? e->settings().getInt("FireBase") : 0;
  CustomAnalytics::logLevelStarted(name, std::to_string(level));
}
