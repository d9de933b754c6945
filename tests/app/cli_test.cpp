// The binary as a user meets it: help, version, mistakes, plain headless runs and scenarios.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>

#include "tests/support/run_binary.h"

namespace {

using testsupport::runGame;
using testsupport::TempDir;

// The tests run the game binary with a list of arguments, then judge it from outside by its exit
// code, its two output streams and the files it leaves. Code 0 is a good run, 1 a run or check
// that failed, and 2 a command line or scenario that could not be used. Temporary folders hold the
// scenarios, stores and small game roots, so that a case can prepare a store before a run and
// inspect it afterwards. Counting newlines is how the tests hold an error to one finished line.
int lineCount(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST(GameBinary, HelpAndVersion) {
  auto help = runGame({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("usage: ranch-courier"), std::string::npos);
  EXPECT_NE(help.out.find("--scenario FILE"), std::string::npos);
  // Every scenario command is listed with its arguments.
  for (const char* usage : {"set-field PATH#Kind FIELD VALUE", "expect field PATH#Kind FIELD VALUE",
                            "restart\n", "hold KEY", "move PATH X Y Z [YAW]", "wait SECONDS"})
    EXPECT_NE(help.out.find(usage), std::string::npos) << usage;
  EXPECT_EQ(help.err, "");

  auto version = runGame({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  // The whole output is compared, so an extra line or a missing final newline fails.
  EXPECT_EQ(version.out, std::string("ranch-courier ") + RC_VERSION + "\n");
}

TEST(GameBinary, AMistakeIsOneLineOnStderrAndExit2) {
  TempDir dir;
  // The rows cover a missing or malformed value, an unknown option, a stray word, numbers out of
  // range and paths of the wrong kind. The last one carries a raw terminal escape byte, which the
  // message must not echo.
  const std::vector<std::vector<std::string>> mistakes = {
      {"--frames"},
      {"--frames", "x"},
      {"--bogus"},
      {"stray"},
      {"--frame-time", "-1"},
      {"--frame-time", "1e-300"},
      {"--headless", "--scene", ""},
      {"--scenario", dir.path().string()},  // a folder, which once ran nothing and passed
      {"--headless", "--frames", "1", "--scene-dir", (dir.path() / "missing").string()},
      {"--bogus\x1b[2J"}};
  for (const auto& args : mistakes) {
    auto r = runGame(args);
    EXPECT_EQ(r.exitCode, 2) << args.front();
    // Exactly one newline means the message is both terminated and unbroken.
    EXPECT_EQ(lineCount(r.err), 1) << r.err;
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(r.err.rfind("ranch-courier: ", 0), 0u) << r.err;
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

TEST(GameBinary, RunsFramesHeadlessAndExits0) {
  TempDir data;
  // The explicit data folder keeps the run out of the user's own one and lets the test look for
  // the store.
  auto r = runGame({"--root", RC_SOURCE_DIR, "--headless", "--frames", "30", "--data-dir",
                    data.path().string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "scene Start\n");
  EXPECT_TRUE(std::filesystem::exists(data.path() / "settings.db"));
}

TEST(GameBinary, AnUnknownStartSceneIsAnError) {
  TempDir data;
  auto r = runGame({"--root", RC_SOURCE_DIR, "--headless", "--frames", "3", "--scene",
                    "NoSuchScene", "--data-dir", data.path().string()});
  // 1 rather than 2: the arguments are well formed, and only the scene they name does not exist.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("NoSuchScene"), std::string::npos) << r.err;
}

TEST(GameBinary, ScenarioExitCodes) {
  TempDir dir;
  struct Case {
    const char* text;
    int code;
    const char* out;
  };
  // One row for each exit code: an expectation that holds, one that does not, and a command short
  // of an argument. The failing row also fixes the report, which gives the script line, the
  // expected value 2 and the found value 1.
  const Case cases[] = {
      {"set A 1\nexpect setting A 1\n", 0, ""},
      {"set A 1\nexpect setting A 2\n", 1, "FAIL line 2: setting A = 2, found 1\n"},
      {"set A\n", 2, ""},
  };
  for (const Case& c : cases) {
    auto file = dir.write("case.scenario", c.text);
    auto r = runGame({"--root", RC_SOURCE_DIR, "--scenario", file.string()});
    EXPECT_EQ(r.exitCode, c.code) << c.text << r.err;
    EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
  }
  // A scenario file that cannot be read counts as misuse, like a malformed one, and the message
  // has to name it.
  auto missing = runGame({"--root", RC_SOURCE_DIR, "--scenario", "/nonexistent.scenario"});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_NE(missing.err.find("/nonexistent.scenario"), std::string::npos);
}

TEST(GameBinary, ScenarioWithoutDataDirWritesNothing) {
  TempDir home;
  // The script changes a setting on purpose, so there is something the run could have saved.
  auto file = home.write("s.scenario", "set HLevel 4\n");
  // The default data folder would be under XDG_DATA_HOME; the scenario must not make it.
  setenv("XDG_DATA_HOME", (home.path() / "xdg").c_str(), 1);
  auto r = runGame({"--root", RC_SOURCE_DIR, "--scenario", file.string()});
  // The environment belongs to the test process, so the variable is removed before later tests
  // start the binary.
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_FALSE(std::filesystem::exists(home.path() / "xdg"));
}

TEST(GameBinary, ACorruptStoreIsReportedAndLeftAsItWas) {
  TempDir data;
  // Kept in a variable so that the bytes found after the run can be compared with those written
  // before it.
  const std::string junk = "this is not a settings store\n";
  data.write("settings.db", junk);
  auto r = runGame(
      {"--root", RC_SOURCE_DIR, "--headless", "--frames", "1", "--data-dir", data.path().string()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find((data.path() / "settings.db").string()), std::string::npos) << r.err;
  // Read in binary mode so that the comparison sees the bytes exactly as they are on disk.
  std::ifstream in(data.path() / "settings.db", std::ios::binary);
  // The extra parentheses around the first iterator stop the line from being parsed as a function
  // declaration.
  std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(after, junk);
}

TEST(GameBinary, ARestartKeepsTheStoreAndTheAnalyticsFileOfTheDataFolder) {
  TempDir data;
  // The script loads VerbYard, so its run is pointed at this extra scene folder; the later check
  // loads no scene and goes without.
  const std::string scenes = std::string(RC_SOURCE_DIR) + "/tests/headless/scenes";
  // The first restart must keep the saved level. The clock is then set to 0:01 so that CountDown
  // runs it out and records the TimesUp event, and the second restart must still count that event
  // once.
  auto file = data.write("s.scenario",
                         "set HUnlockLevels 4\nrestart\nexpect setting HUnlockLevels 4\n"
                         "load VerbYard\nframes 1\nset-field /Canvas/Timer#TimeCounter Minutes 0\n"
                         "set-field /Canvas/Timer#TimeCounter Seconds 1\n"
                         "call /Canvas/Timer#TimeCounter CountDown\nrestart\n"
                         "expect event-count level_started_GamePlay_TimesUp_level_0 1\n");
  auto r = runGame({"--root", RC_SOURCE_DIR, "--scenario", file.string(), "--scene-dir", scenes,
                    "--data-dir", data.path().string()});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;

  // A later game reads what the first one saved, and the file has the event once.
  auto check = data.write("check.scenario", "expect setting HUnlockLevels 4\n");
  // A second process on the same folder can know the value only from the store on disk.
  auto again = runGame(
      {"--root", RC_SOURCE_DIR, "--scenario", check.string(), "--data-dir", data.path().string()});
  EXPECT_EQ(again.exitCode, 0) << again.out << again.err;
  std::ifstream in(data.path() / "analytics.jsonl");
  std::string lines((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The file holds one event per line, so neither the restart nor the second game may have written
  // it again.
  EXPECT_EQ(lineCount(lines), 1) << lines;
}

TEST(GameBinary, ProgressThatCannotBeSavedAtExitIsNamedAndTheExitCodeSaysSo) {
  TempDir data;
  // A first game makes the store; then another copy holds its write lock for good.
  auto first = runGame(
      {"--root", RC_SOURCE_DIR, "--headless", "--frames", "1", "--data-dir", data.path().string()});
  // Fatal, because without a store from the first run the lock below would prove nothing.
  ASSERT_EQ(first.exitCode, 0) << first.err;
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((data.path() / "settings.db").c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes SQLite's write lock at once instead of at the first write. Other
  // connections can still read, so the game can load its store but not save to it.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  // Two settings are changed so that the message has to list both unsaved values.
  auto file = data.write("s.scenario", "set HLevel 3\nset MHorse 1\nframes 2\n");
  auto r = runGame(
      {"--root", RC_SOURCE_DIR, "--scenario", file.string(), "--data-dir", data.path().string()});
  // The lock is held until the game has exited, so its last attempt to save fails too.
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  // Two values are lost, yet they share a single line.
  EXPECT_EQ(lineCount(r.err), 1) << r.err;
  EXPECT_NE(r.err.find("HLevel = 3, MHorse = 1"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("not saved"), std::string::npos) << r.err;
}

/// A game folder of its own: one empty scene, and the config text given (none when nullptr).
void makeRoot(const TempDir& root, const char* config) {
  root.write("scenes/build.json", "{\"scenes\": [\"Empty\"]}");
  root.write("scenes/Empty.json", "{\"objects\": []}");
  if (config) root.write("config/game.json", config);
}

TEST(GameBinary, ConfigProblemsAreOneLineOnStderrInEveryKindOfRun) {
  struct Case {
    const char* name;
    const char* config;
    const char* line;  // a piece of the one stderr line
  };
  // Text cut off in the middle, valid JSON with an unknown entry, and no file at all. None of them
  // stops the game: every run below must still exit with 0.
  const Case cases[] = {
      {"malformed", "{\"adMediation\": ", "config/game.json: not valid JSON"},
      {"wrong entry", "{\"rateUs\": \"x\"}", "unknown entry \"rateUs\""},
      {"missing", nullptr, "warning: game config "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh root for each row, so the config of one case cannot be left over for the next.
    TempDir root;
    makeRoot(root, c.config);
    auto scenario = root.write("s.scenario", "frames 1\n");
    // Each config is tried with a scenario and with a plain headless run, six runs in all, because
    // both have to report the problem once.
    for (const std::vector<std::string>& mode :
         {std::vector<std::string>{"--scenario", scenario.string()},
          std::vector<std::string>{"--headless", "--frames", "2", "--data-dir",
                                   (root.path() / "data").string()}}) {
      std::vector<std::string> args = {"--root", root.path().string()};
      args.insert(args.end(), mode.begin(), mode.end());
      auto r = runGame(args);
      EXPECT_EQ(r.exitCode, 0) << r.err;
      EXPECT_EQ(lineCount(r.err), 1) << r.err;
      EXPECT_NE(r.err.find(c.line), std::string::npos) << r.err;
      // The full path is required as well, so the reader knows which config file was meant.
      EXPECT_NE(r.err.find((root.path() / "config" / "game.json").string()), std::string::npos)
          << r.err;
    }
  }
}

TEST(GameBinary, ControlBytesOfSceneFilesAreShownEscaped) {
  TempDir root;
  makeRoot(root, "{}");
  // The doubled backslash leaves a JSON escape in the file. The escape byte appears only once the
  // game has parsed the component kind, so looking for it in the raw file text would miss it.
  const std::string scene =
      "{\"objects\": [{\"name\": \"Sign\", \"components\": [{\"kind\": \"Te\\u001b[31mxt\"}]}]}";
  auto bad = root.write("scenes/Bad.json", scene);
  auto check = runGame({"--root", root.path().string(), "--check-scenes", bad.string()});
  EXPECT_EQ(check.exitCode, 1);
  // The byte must come out as the four visible characters \x1B, with the rest of the kind
  // unchanged.
  EXPECT_NE(check.out.find("Te\\x1B[31mxt"), std::string::npos) << check.out;
  EXPECT_EQ(check.out.find('\x1b'), std::string::npos) << check.out;

  // The same file goes through the scenario's load command, which reports the bad kind by another
  // route and must escape it as well.
  auto scenario = root.write("s.scenario", "load Bad\n");
  auto load = runGame({"--root", root.path().string(), "--scenario", scenario.string()});
  EXPECT_NE(load.out.find("Te\\x1B[31mxt"), std::string::npos) << load.out;
  EXPECT_EQ(load.out.find('\x1b'), std::string::npos) << load.out;
}

}  // namespace
