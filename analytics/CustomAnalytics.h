#pragma once
// The game's one way of recording analytics events. Every form writes its debug lines and
// sends one parameterless event; a failure while sending or logging is written as an error
// description and swallowed, so a press or a trigger never fails because of analytics.

#include <cstdint>
#include <string>

class CustomAnalytics {
 public:
  /// Cached consent value; -1 until `getConsentValue` has read the store.
  static int32_t ConsentValue;

  /// Sends "level_started_" + level + "_" + levelNo, texts joined as they are. The form the
  /// game itself uses for every event.
  static void logLevelStarted(const std::string& level, const std::string& levelNo);
  /// Sends "level_started_" + level (spaces made "_") + "_" + levelNo.
  static void logLevelStarted(const std::string& world, const std::string& level,
                              const std::string& levelNo);
  /// Sends "level_failed_" + level (spaces made "_") + "_" + levelNo.
  static void logLevelFailed(const std::string& level, const std::string& levelNo);
  static void logLevelFailed(const std::string& world, const std::string& level,
                             const std::string& levelNo);
  /// Sends "level_completed_" + level (spaces made "_") + "_" + levelNo.
  static void logLevelCompleted(const std::string& level, const std::string& levelNo);
  static void logLevelCompleted(const std::string& world, const std::string& level,
                                const std::string& levelNo);
  /// Sends `eventName` with every space made "_".
  static void logDesignEvent(const std::string& eventName);
  /// Sends "Open_" + level, as it is.
  static void logNotificationOpened(const std::string& level);

  /// The consent value: re-read from the stored "ConsentValue" while the cached one is 1 or
  /// less; a cached 2 or more is kept for the rest of the run.
  static int32_t getConsentValue();
};

/// Records a gameplay event: `logLevelStarted(name, decimal text of stored "FireBase")`.
void recordGameplayEvent(const std::string& name);
