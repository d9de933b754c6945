// The analytics file keeps whole records only: a record that never fully reached the disk is
// cut away before the next one is appended, and a write the disk cuts short is taken back.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/core/log.h"
#include "platform/data/json_with_positions.h"
#include "platform/engine/engine.h"
#include "platform/services/analytics_service.h"
#include "platform/services/services.h"
#include "tests/storage/temp_dir.h"

namespace {

using storage_test::readBytes;
using storage_test::TempDir;
using storage_test::writeBytes;

const std::string kWhole =
    "{\"event\":\"level_started_Play_MainMenu\",\"time\":\"2024-05-01T12:00:00Z\"}\n";

/// Each line of `text`; fails the test for a line that is not one JSON record or for text
/// after the last newline.
std::vector<std::string> records(const std::string& text) {
  std::vector<std::string> events;
  EXPECT_TRUE(text.empty() || text.back() == '\n') << "a torn last line: " << text;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    engine::json::Document record;
    engine::json::ParseError error;
    const bool parsed = engine::json::parse(line, record, error);
    const engine::json::Value* event = parsed ? record.root().find("event") : nullptr;
    EXPECT_TRUE(event) << "not a record: " << line;
    if (parsed && record.root().type == engine::json::Type::Object)
      events.emplace_back(event && event->type == engine::json::Type::String ? event->text : "");
  }
  return events;
}

TEST(AnalyticsFile, ATornLastRecordIsCutBeforeTheNextIsAppended) {
  struct Case {
    const char* name;
    std::string before;
    std::vector<std::string> events;  // in the file afterwards
  };
  const Case cases[] = {
      {"whole records", kWhole, {"level_started_Play_MainMenu", "next"}},
      {"a whole record, then half of one",
       kWhole + "{\"event\":\"level_started_GamePl",
       {"level_started_Play_MainMenu", "next"}},
      {"only half a record", "{\"event\":\"lev", {"next"}},
      {"an empty file", "", {"next"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto file = dir / "analytics.jsonl";
    writeBytes(file, c.before);
    engine::LocalAnalytics analytics(dir.path());
    analytics.logEvent("next");
    analytics.logEvent("after");
    std::vector<std::string> want = c.events;
    want.push_back("after");
    EXPECT_EQ(records(readBytes(file)), want);
  }
}

TEST(AnalyticsFile, ARecordTheDiskCutsShortIsTakenBack) {
  TempDir dir;
  const auto file = dir / "analytics.jsonl";
  writeBytes(file, kWhole);
  // In a child process, the disk "fills up" 20 bytes into the next record.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = kWhole.size() + 20;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
    engine::LocalAnalytics analytics(dir.path());
    try {
      analytics.logEvent("level_started_GamePlay_Pause_level_3");
    } catch (const engine::ServiceError& e) {
      _exit(std::string(e.what()).find(file.string()) != std::string::npos ? 0 : 4);
    }
    _exit(3);  // the write was reported as done
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  ASSERT_EQ(WEXITSTATUS(status), 0) << "the cut-short write was not reported with the file";
  EXPECT_EQ(readBytes(file), kWhole);

  // With room again, the next record follows the last whole one.
  engine::LocalAnalytics analytics(dir.path());
  analytics.logEvent("after");
  EXPECT_EQ(records(readBytes(file)),
            (std::vector<std::string>{"level_started_Play_MainMenu", "after"}));
}

// Names come from scene data: quotes and control characters must not break the line, and a
// name that is not UTF-8 is refused rather than written as a record no reader can parse.
TEST(AnalyticsFile, EveryNameIsOneRecordThatReadsBack) {
  TempDir dir;
  const auto file = dir / "analytics.jsonl";
  engine::LocalAnalytics analytics(dir.path());
  analytics.logEvent("say \"hi\"\n\x01 caf\xC3\xA9");
  EXPECT_THROW(analytics.logEvent("bad \xC3("), engine::ServiceError);
  EXPECT_EQ(records(readBytes(file)), std::vector<std::string>{"say \"hi\"\n\x01 caf\xC3\xA9"});
}

}  // namespace

namespace {

// An event that can't reach the file is the game's own error line, naming the file, besides the
// facade's debug line that the throw leads to.
TEST(AnalyticsFile, AnEventThatCannotReachTheFileIsAnErrorLine) {
  TempDir dir;
  writeBytes(dir.path() / "not-a-folder", "");
  engine::Engine e;
  engine::LogCapture log{e.log()};
  e.system<engine::Services>().configure({.dataDir = dir.path() / "not-a-folder"});
  EXPECT_THROW(e.system<engine::Services>().sendEvent("lost"), engine::ServiceError);
  const std::string file = (dir.path() / "not-a-folder" / "analytics.jsonl").string();
  EXPECT_EQ(log.errors(), std::vector<std::string>{"analytics: cannot open " + file +
                                                   " for appending: Not a directory"});
  // A later event that reaches nowhere either says so again: every lost record is told.
  log.clear();
  EXPECT_THROW(e.system<engine::Services>().sendEvent("lost again"), engine::ServiceError);
  EXPECT_EQ(log.errors().size(), 1u);
}

}  // namespace
