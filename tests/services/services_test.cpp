// The outside services: the local analytics file, the game config, and opening addresses.

#include "platform/services/services.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/data/json_with_positions.h"
#include "platform/services/address_opener.h"

namespace {

namespace fs = std::filesystem;
using engine::LogCapture;

// A fresh folder under the system's temporary folder, removed afterwards.
class TempDir {
 public:
  // The process id separates test runs going on at once and the counter separates folders within
  // one run: process 4242 gets rc-services-4242-0, then rc-services-4242-1.
  TempDir() {
    path_ = fs::temp_directory_path() /
            ("rc-services-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    // A run that died before its destructor can leave a folder behind, and process ids are reused.
    // create_directories accepts an existing folder, so old files would stay in it without this
    // removal.
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  static inline int counter_ = 0;
  fs::path path_;
};

// A file that can't be opened reads as an empty string, the same as an empty file, so a comparison
// with "" doesn't tell the two apart.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The stream is a temporary, so it is flushed and closed at the end of the statement; callers can
// read or run the file straight away. Earlier content is replaced.
void writeFile(const fs::path& p, std::string_view text) {
  std::ofstream(p, std::ios::binary) << text;
}

std::chrono::system_clock::time_point at(int64_t unixSeconds) {
  return std::chrono::system_clock::time_point(std::chrono::seconds(unixSeconds));
}

TEST(LocalAnalyticsTest, AppendsOneJsonLinePerEventWithItsUtcTime) {
  TempDir dir;
  int64_t now = 1714564800;  // 2024-05-01T12:00:00Z
  // The clock moves on one second each time it is read. The expected 12:00:00 and 12:00:01
  // therefore also check that an event reads it exactly once; a second read per event would push
  // the second record to 12:00:02 or later.
  engine::LocalAnalytics analytics(dir.path(), [&] { return at(now++); });
  analytics.logEvent("level_started_Play _MainMenu");
  analytics.logEvent("quote \" and \\ and\nnewline");
  EXPECT_EQ(
      readFile(dir.path() / "analytics.jsonl"),
      "{\"event\":\"level_started_Play _MainMenu\",\"time\":\"2024-05-01T12:00:00Z\"}\n"
      "{\"event\":\"quote \\\" and \\\\ and\\nnewline\",\"time\":\"2024-05-01T12:00:01Z\"}\n");
  EXPECT_TRUE(analytics.events().empty());
}

TEST(LocalAnalyticsTest, WithoutADataFolderEventsStayInMemory) {
  TempDir dir;
  fs::path before = fs::current_path();
  // With an empty folder path, a careless join would give the relative name "analytics.jsonl".
  // Working inside an empty folder makes such a stray file show up in the is_empty check.
  fs::current_path(dir.path());
  engine::LocalAnalytics analytics{fs::path{}};
  analytics.logEvent("a");
  EXPECT_EQ(analytics.events(), std::vector<std::string>{"a"});
  EXPECT_TRUE(analytics.file().empty());
  EXPECT_TRUE(fs::is_empty(dir.path()));
  // The working folder belongs to the whole process, so it is put back before `dir` deletes the
  // folder that later tests would otherwise be left in.
  fs::current_path(before);
}

TEST(LocalAnalyticsTest, AnUnwritableFileIsAServiceErrorNamingIt) {
  TempDir dir;
  // Opening a folder for writing fails for every user, root included, which taking away write
  // permission would not ensure.
  fs::create_directory(dir.path() / "analytics.jsonl");  // a folder where the file should be
  engine::LocalAnalytics analytics(dir.path());
  try {
    analytics.logEvent("x");
    FAIL() << "expected a ServiceError";
  } catch (const engine::ServiceError& e) {
    EXPECT_NE(std::string(e.what()).find((dir.path() / "analytics.jsonl").string()),
              std::string::npos)
        << e.what();
  }
}

TEST(LocalAnalyticsTest, AnEventNameThatIsNotUtf8IsRefusedNotWrittenHalf) {
  TempDir dir;
  engine::LocalAnalytics analytics(dir.path());
  // The byte 0xFF occurs nowhere in valid UTF-8.
  EXPECT_THROW(analytics.logEvent("bad \xff name"), engine::ServiceError);
  EXPECT_EQ(readFile(dir.path() / "analytics.jsonl"), "");
}

struct ConfigCase {
  const char* label;
  const char* text;
  // Only the start of the message is compared, so an entry may leave out the parser's own details.
  const char* error;  // nullptr: valid
};

TEST(GameConfigTest, ParsesValidFilesAndNamesTheBadEntry) {
  // Columns count from 1. In the out-of-range case the brace is column 1, the quoted key fills 2
  // to 20, the colon is 21 and the space 22, so the number starts at 23. 1e400 is past the largest
  // double, about 1.8e308.
  const ConfigCase cases[] = {
      {"empty object", "{}", nullptr},
      {"full", R"({"packageIdentifier": "org.example.rc", "privacyAddress": "https://p",
                   "adMediation": {"rateUsAddress": "market://r", "moreAppsAddress": "https://m"}})",
       nullptr},
      {"null section", R"({"adMediation": null})", nullptr},
      {"not json", "{", "game.json: not valid JSON"},
      {"number out of range", R"({"packageIdentifier": 1e400})",
       "game.json: not valid JSON at line 1, column 23: number 1e400 is out of range"},
      {"not an object", "[]", "game.json: the config must be an object, not array"},
      {"unknown entry", R"({"packageId": "x"})", "game.json: unknown entry \"packageId\""},
      {"wrong type", R"({"packageIdentifier": 5})",
       "game.json: \"packageIdentifier\" must be a text, not number"},
      {"section of wrong type", R"({"adMediation": "x"})",
       "game.json: adMediation must be an object, not string"},
      {"unknown address", R"({"adMediation": {"rateUs": "x"}})",
       "game.json: adMediation: unknown entry \"rateUs\""},
      {"address of wrong type", R"({"adMediation": {"moreAppsAddress": []}})",
       "game.json: adMediation: \"moreAppsAddress\" must be a text, not array"},
  };
  for (const ConfigCase& c : cases) {
    SCOPED_TRACE(c.label);
    std::string error;
    auto config = engine::parseGameConfig(c.text, "game.json", error);
    if (!c.error) {
      EXPECT_TRUE(config) << error;
    } else {
      EXPECT_FALSE(config);
      // Searching backwards from position 0 can match only there, so this is a "starts with" test.
      EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
  }
  std::string error;
  // Picks the "full" entry by its position in the table; a case inserted above it would shift the
  // index.
  auto full = engine::parseGameConfig(cases[1].text, "game.json", error);
  ASSERT_TRUE(full && full->adMediation);
  EXPECT_EQ(full->packageIdentifier, "org.example.rc");
  EXPECT_EQ(full->adMediation->rateUsAddress, "market://r");
  EXPECT_EQ(full->adMediation->moreAppsAddress, "https://m");
  // A section that isn't in the text stays unset, which callers can tell from a section whose
  // addresses are empty.
  EXPECT_FALSE(engine::parseGameConfig("{}", "game.json", error)->adMediation);
}

TEST(GameConfigTest, TheShippedConfigIsValid) {
  std::string error;
  auto config = engine::readGameConfig(fs::path(RC_SOURCE_DIR) / "config/game.json", error);
  ASSERT_TRUE(config) << error;
  EXPECT_FALSE(config->packageIdentifier.empty());
  ASSERT_TRUE(config->adMediation);
  // checkAddress returns the reason for a refusal, or an empty string when it accepts. It refuses
  // an empty address too, so these checks also require the shipped file to fill in all three.
  EXPECT_EQ(engine::checkAddress(config->adMediation->rateUsAddress), "");
  EXPECT_EQ(engine::checkAddress(config->adMediation->moreAppsAddress), "");
  EXPECT_EQ(engine::checkAddress(config->privacyAddress), "");
}

TEST(InstallServicesTest, ABadConfigIsAnErrorLineAndLeavesNoAdMediation) {
  TempDir dir;
  writeFile(dir.path() / "game.json", R"({"adMediation": {"rateUsAddress": 1}})");
  engine::Engine engine;
  // The capture is attached before installServices because the config is read, and its errors
  // logged, during that call.
  LogCapture log(engine.log());
  engine::Services& s = engine::installServices(engine, {.configFile = dir.path() / "game.json"});
  EXPECT_EQ(s.adMediation(), nullptr);
  ASSERT_EQ(log.errors().size(), 1u);
  EXPECT_NE(log.errors()[0].find("rateUsAddress"), std::string::npos) << log.errors()[0];
}

TEST(InstallServicesTest, AMissingConfigMeansNoPackageAndNoAdMediation) {
  engine::Engine engine;
  LogCapture log(engine.log());
  // Unlike a file with a wrong entry, a file that doesn't exist is a normal state and logs no
  // error.
  engine::Services& s = engine::installServices(engine, {.configFile = "/nonexistent/game.json"});
  EXPECT_EQ(s.adMediation(), nullptr);
  EXPECT_EQ(s.packageIdentifier(), "");
  EXPECT_TRUE(log.errors().empty());
}

TEST(InstallServicesTest, EventsGoToTheDataFolderFile) {
  TempDir dir;
  engine::Engine engine;
  engine::Services& s = engine::installServices(engine, {.dataDir = dir.path()});
  s.sendEvent("one");
  s.sendEvent("two");
  std::string text = readFile(dir.path() / "analytics.jsonl");
  std::istringstream lines(text);
  std::vector<std::string> names;
  // The records carry the real time here, so each line is parsed and only its event name compared,
  // in the order sent.
  for (std::string line; std::getline(lines, line);) {
    engine::json::Document record;
    engine::json::ParseError error;
    ASSERT_TRUE(engine::json::parse(line, record, error)) << line;
    const engine::json::Value* event = record.root().find("event");
    ASSERT_TRUE(event && event->type == engine::json::Type::String) << line;
    names.emplace_back(event->text);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"one", "two"}));
}

TEST(AddressTest, OnlyMarketHttpsAndHttpAddressesAreAccepted) {
  // The scheme is matched without regard to case and needs something after its colon. A leading
  // "-e" could pass for an option of the opener, and a newline could fake a second log line. Shell
  // characters are accepted, since the address is handed over as a plain argument.
  const std::pair<const char*, bool> cases[] = {
      {"market://details?id=org.example.rc", true},
      {"https://example.org/a?b=c&d=$(id);e", true},
      {"HTTP://example.org", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"example.org", false},
      {"-e https://example.org", false},
      {"", false},
      {"https:", false},
      {"https://example.org/\nforged line", false},
  };
  for (const auto& [address, accepted] : cases) {
    SCOPED_TRACE(address);
    EXPECT_EQ(engine::checkAddress(address).empty(), accepted) << engine::checkAddress(address);
  }
}

class OpenAddressTest : public ::testing::Test {
 protected:
  // A stand-in for the desktop opener that writes each argument it got on a line.
  fs::path makeOpener() {
    fs::path script = dir.path() / "opener.sh";
    writeFile(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                          (dir.path() / "args.txt").string() + "\"\n");
    // Without the execute permission the script could not be started as a program.
    fs::permissions(script, fs::perms::owner_all);
    return script;
  }

  // Members are built in this order and destroyed in reverse: `log` needs a live `engine`, and the
  // folder goes last.
  TempDir dir;
  engine::Engine engine;
  LogCapture log{engine.log()};
};

TEST_F(OpenAddressTest, TheAddressIsOneArgumentAndItsShellCharactersDoNothing) {
  fs::path marker = dir.path() / "pwned";
  // Four ways to make a shell run touch: a semicolon, $(...), backticks, and a pipe at the end. If
  // a shell ever saw the address, the marker file would appear.
  std::string address = "https://example.org/?q=a;touch " + marker.string() + "&x=$(touch " +
                        marker.string() + ")`touch " + marker.string() + "`|b";
  engine::Services& s =
      engine::installServices(engine, {.headless = false, .opener = makeOpener().string()});
  std::vector<std::string> heard;
  s.addOpenListener([&](const std::string& a) { heard.push_back(a); });
  EXPECT_EQ(s.openAddress(address), "");
  // The opener runs as its own process, so it must be waited for before args.txt is read. The
  // result holds one exit status for each opener started.
  EXPECT_EQ(s.waitForOpeners(), std::vector<int>{0});
  EXPECT_EQ(readFile(dir.path() / "args.txt"), address + "\n");
  EXPECT_FALSE(fs::exists(marker));
  EXPECT_EQ(heard, std::vector<std::string>{address});
  EXPECT_TRUE(log.errors().empty());
}

TEST_F(OpenAddressTest, ARefusedSchemeStartsNothingAndIsAnErrorLine) {
  engine::Services& s =
      engine::installServices(engine, {.headless = false, .opener = makeOpener().string()});
  EXPECT_NE(s.openAddress("file:///etc/passwd"), "");
  // An empty list means no process was started, which the missing args.txt then confirms.
  EXPECT_TRUE(s.waitForOpeners().empty());
  EXPECT_FALSE(fs::exists(dir.path() / "args.txt"));
  EXPECT_EQ(log.errors(), std::vector<std::string>{
                              "refused to open \"file:///etc/passwd\": only market:, https: and "
                              "http: addresses are opened"});
}

TEST_F(OpenAddressTest, AMissingOpenerIsAnErrorLineNotACrash) {
  engine::Services& s =
      engine::installServices(engine, {.headless = false, .opener = "/nonexistent/opener"});
  // The failed start comes back from openAddress itself, and is logged once with the opener's
  // path.
  EXPECT_NE(s.openAddress("https://example.org"), "");
  ASSERT_EQ(log.errors().size(), 1u);
  EXPECT_NE(log.errors()[0].find("/nonexistent/opener"), std::string::npos) << log.errors()[0];
}

TEST_F(OpenAddressTest, HeadlessPrintsTheAddressInsteadOfOpeningIt) {
  std::ostringstream out;
  // A working opener is supplied on purpose: headless must win over it and write to the given
  // stream.
  engine::Services& s = engine::installServices(
      engine, {.headless = true, .openOut = &out, .opener = makeOpener().string()});
  EXPECT_EQ(s.openAddress("market://search?q=pub:"), "");
  EXPECT_EQ(out.str(), "open market://search?q=pub:\n");
  EXPECT_FALSE(fs::exists(dir.path() / "args.txt"));
}

TEST(ApplicationServicesTest, QuitAsksTheFrontEndToStop) {
  engine::Engine engine;
  // The services are used here without installServices, so this also covers their defaults, such
  // as the sleep timeout below.
  engine::Services& s = engine.system<engine::Services>();
  EXPECT_FALSE(engine.quitRequested());
  // Quitting only raises a request on the engine; the call returns and the process goes on.
  s.quit();
  EXPECT_TRUE(engine.quitRequested());
  EXPECT_EQ(s.sleepTimeout(), engine::Services::kSystemSetting);
}

}  // namespace
