// The analytics facade: the exact event names and debug lines of every form, and what a
// failing service leaves behind.

#include "analytics/CustomAnalytics.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/settings.h"
#include "platform/engine/engine.h"
#include "platform/services/services.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;

// Puts a recording service behind the facade, so a test can compare both what was sent and what
// was logged.
class AnalyticsFacadeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto service = std::make_unique<engine::RecordingAnalytics>();
    // The raw pointer is taken before the move, since ownership then passes to the services and
    // the local unique_ptr is left empty.
    recording = service.get();
    engine.system<engine::Services>().setAnalytics(std::move(service));
  }

  // Declared before the log capture, which is built from engine.log(): members are constructed in
  // this order and destroyed in reverse, so the capture goes before the engine it listens to.
  engine::Engine engine;
  engine::RecordingAnalytics* recording = nullptr;
  LogCapture log{engine.log()};
};

// One call of the facade, the exact event name it must send and all the log texts it must write,
// in order.
struct FormCase {
  const char* label;
  std::function<void()> call;
  std::string event;
  std::vector<std::string> lines;
};

TEST_F(AnalyticsFacadeTest, EveryFormSendsItsEventAndWritesItsLines) {
  using CA = CustomAnalytics;
  // The forms treat spaces differently, and the cases pin that down. The two-text start keeps
  // them, while the three-text start replaces them in its second text only: "Play " becomes
  // "Play_", and the joining underscore then gives "Play__Main Menu". The first of three texts is
  // absent from the event name.
  const std::vector<FormCase> cases = {
      {"two-text start",
       [] { CA::logLevelStarted("GamePlay_Pause_level", "3"); },
       "level_started_GamePlay_Pause_level_3",
       {"level  GamePlay_Pause_level", "Analytics: level_startedGamePlay_Pause_level_3",
        "Analytics: logLevelStarted:GamePlay_Pause_level:3"}},
      {"two-text start keeps a trailing space",
       [] { CA::logLevelStarted("Play ", "MainMenu"); },
       "level_started_Play _MainMenu",
       {"level  Play ", "Analytics: level_startedPlay _MainMenu",
        "Analytics: logLevelStarted:Play :MainMenu"}},
      {"two-text start, second text opens with _",
       [] { CA::logLevelStarted("Select", "_horsemood"); },
       "level_started_Select__horsemood",
       {"level  Select", "Analytics: level_startedSelect__horsemood",
        "Analytics: logLevelStarted:Select:_horsemood"}},
      {"two-text start, empty second text",
       [] { CA::logLevelStarted("Level", ""); },
       "level_started_Level_",
       {"level  Level", "Analytics: level_startedLevel_", "Analytics: logLevelStarted:Level:"}},
      {"three-text start replaces spaces in level only",
       [] { CA::logLevelStarted("my world", "Play ", "Main Menu"); },
       "level_started_Play__Main Menu",
       {"Analytics: level_startedPlay__Main Menu"}},
      {"two-text failed",
       [] { CA::logLevelFailed("a b c", "7"); },
       "level_failed_a_b_c_7",
       {"Analytics: level_failed_a_b_c_7"}},
      {"three-text failed shows the world as it is",
       [] { CA::logLevelFailed("Big World", "lvl 2", "x y"); },
       "level_failed_lvl_2_x y",
       {"Analytics: level_failed_lvl_2_x y", "Analytics: logLevelFailed:Big World:lvl_2:x y"}},
      {"two-text completed",
       [] { CA::logLevelCompleted(" Farm ", "1"); },
       "level_completed__Farm__1",
       {"Analytics: level_completed__Farm__1"}},
      {"three-text completed",
       [] { CA::logLevelCompleted("w", "Zoo gate", "5"); },
       "level_completed_Zoo_gate_5",
       {"Analytics: level_completed_Zoo_gate_5"}},
      {"design event replaces every space",
       [] { CA::logDesignEvent("Shop  opened now"); },
       "Shop__opened_now",
       {"Analytics: Shop__opened_now"}},
      {"notification opened",
       [] { CA::logNotificationOpened("Notification_Opened"); },
       "Open_Notification_Opened",
       {"level  Notification_Opened", "Analytics: Open_Notification_Opened"}},
      {"notification keeps spaces",
       [] { CA::logNotificationOpened("a b"); },
       "Open_a b",
       {"level  a b", "Analytics: Open_a b"}},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.label);
    // The recorder keeps the events of earlier cases, so the count is taken before the call; the
    // log is cleared instead, because its texts are compared as a whole.
    size_t before = recording->events().size();
    log.clear();
    c.call();
    // Asserted rather than expected, because back() on an empty list would be undefined; a failure
    // here ends the test, leaving the later cases unrun.
    ASSERT_EQ(recording->events().size(), before + 1);
    EXPECT_EQ(recording->events().back(), c.event);
    EXPECT_EQ(log.texts(), c.lines);
    EXPECT_TRUE(log.errors().empty());
  }
}

// The number appended to the event comes from the "FireBase" setting, sign included, and an absent
// key counts as 0.
TEST_F(AnalyticsFacadeTest, GameplayEventsCarryTheStoredLevelNumber) {
  const std::vector<std::pair<int32_t, std::string>> cases = {
      {0, "level_started_GamePlay_Home_level_0"},  // absent key
      {4, "level_started_GamePlay_Home_level_4"},
      {-12, "level_started_GamePlay_Home_level_-12"},
  };
  for (const auto& [stored, event] : cases) {
    // The 0 case leaves the key unwritten to test its absence. It has to stay first, because the
    // cases share one settings store and a later one would find the value already written.
    if (stored != 0) engine.settings().setInt("FireBase", stored);
    recordGameplayEvent("GamePlay_Home_level");
    EXPECT_EQ(recording->events().back(), event);
  }
}

TEST_F(AnalyticsFacadeTest, FailedSendWritesOneDebugLineSkipsTheRestAndReturns) {
  // Makes just the next send fail, with this text as the reason.
  recording->failNext(1, "disk full");
  CustomAnalytics::logLevelStarted("GamePlay_Pause_level", "3");
  EXPECT_TRUE(recording->events().empty());
  // The "level" line is written before the send and so survives the failure; the two lines that
  // normally follow the send are missing. Comparing whole lines also checks the level: the failure
  // is logged as Info, not as an error.
  EXPECT_EQ(log.lines(),
            (std::vector<LogCapture::Line>{
                {LogLevel::Info, "level  GamePlay_Pause_level"},
                {LogLevel::Info, "Analytics: Error in Analytics: ServiceError: disk full"},
            }));
  // The facade keeps no state from a failure: the next event goes through in full.
  log.clear();
  CustomAnalytics::logDesignEvent("after failure");
  EXPECT_EQ(recording->events(), std::vector<std::string>{"after_failure"});
  EXPECT_EQ(log.texts(), std::vector<std::string>{"Analytics: after_failure"});
}

// A service that throws something other than a std::exception.
class AnalyticsOddlyFailing : public engine::AnalyticsService {
 public:
  // An int matches no handler for std::exception, so only a catch-all can stop it.
  void logEvent(std::string_view) override { throw 42; }
};

TEST_F(AnalyticsFacadeTest, AFailureOfAnyKindStaysInsideTheFacade) {
  // This takes the place of the recorder from SetUp, so the test looks only at the log and leaves
  // the recording pointer alone.
  engine.system<engine::Services>().setAnalytics(std::make_unique<AnalyticsOddlyFailing>());
  EXPECT_NO_THROW(CustomAnalytics::logLevelStarted("GamePlay_Home_level", "1"));
  EXPECT_EQ(log.lines(), (std::vector<LogCapture::Line>{
                             {LogLevel::Info, "level  GamePlay_Home_level"},
                             {LogLevel::Info, "Analytics: Error in Analytics: unknown failure"},
                         }));
  log.clear();
  // This form writes nothing ahead of its send, so the failure line stands alone, unlike the start
  // form above.
  EXPECT_NO_THROW(CustomAnalytics::logLevelFailed("w", "a b", "2"));
  EXPECT_EQ(log.texts(),
            std::vector<std::string>{"Analytics: Error in Analytics: unknown failure"});
}

TEST_F(AnalyticsFacadeTest, ListenersHearOnlyRecordedEvents) {
  std::vector<std::string> heard;
  // The listener holds a reference to the local list, so no event may be sent once the test body
  // has returned.
  engine.system<engine::Services>().addEventListener(
      [&](const std::string& e) { heard.push_back(e); });
  // The failure is used up by "lost"; "kept" goes through and is the only name the listener gets.
  recording->failNext(1);
  CustomAnalytics::logDesignEvent("lost");
  CustomAnalytics::logDesignEvent("kept");
  EXPECT_EQ(heard, std::vector<std::string>{"kept"});
}

TEST_F(AnalyticsFacadeTest, ConsentValueIsReadAgainUpToOneAndCachedFromTwo) {
  // The cached value is a static member shared by the tests of one process, so it is set to the
  // not-yet-read state before the first check.
  CustomAnalytics::ConsentValue = -1;
  EXPECT_EQ(CustomAnalytics::getConsentValue(), 0);  // absent
  engine.settings().setInt("ConsentValue", 1);
  EXPECT_EQ(CustomAnalytics::getConsentValue(), 1);
  engine.settings().setInt("ConsentValue", 2);
  EXPECT_EQ(CustomAnalytics::getConsentValue(), 2);
  // The store now says 0, but the 2 read just before is cached and wins. The earlier change from 1
  // to 2 was still seen, because a value of 1 is read afresh.
  engine.settings().setInt("ConsentValue", 0);
  EXPECT_EQ(CustomAnalytics::getConsentValue(), 2);
  // Reading the consent value must not send an event of its own.
  EXPECT_TRUE(recording->events().empty());
  CustomAnalytics::ConsentValue = -1;  // class-wide: leave it as a fresh run has it
}

}  // namespace
