// The binary as a user meets it: help, version, mistakes, plain headless runs and scenarios.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "tests/support/run_binary.h"

namespace {

using testsupport::runGame;
using testsupport::TempDir;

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
  EXPECT_EQ(version.out, std::string("ranch-courier ") + RC_VERSION + "\n");
}

TEST(GameBinary, AMistakeIsOneLineOnStderrAndExit2) {
  const std::vector<std::vector<std::string>> mistakes = {
      {"--frames"}, {"--frames", "x"}, {"--bogus"}, {"stray"}, {"--frame-time", "-1"}};
  for (const auto& args : mistakes) {
    auto r = runGame(args);
    EXPECT_EQ(r.exitCode, 2) << args.front();
    EXPECT_EQ(lineCount(r.err), 1) << r.err;
    EXPECT_EQ(r.err.rfind("ranch-courier: ", 0), 0u) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

TEST(GameBinary, RunsFramesHeadlessAndExits0) {
  TempDir data;
  auto r = runGame({"--root", RC_SOURCE_DIR, "--headless", "--frames", "30", "--data-dir",
                    data.path().string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "scene MainMenu\n");
  EXPECT_TRUE(std::filesystem::exists(data.path() / "settings.db"));
}

TEST(GameBinary, AnUnknownStartSceneIsAnError) {
  TempDir data;
  auto r = runGame({"--root", RC_SOURCE_DIR, "--headless", "--frames", "3", "--scene",
                    "NoSuchScene", "--data-dir", data.path().string()});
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
  auto missing = runGame({"--root", RC_SOURCE_DIR, "--scenario", "/nonexistent.scenario"});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_NE(missing.err.find("/nonexistent.scenario"), std::string::npos);
}

TEST(GameBinary, ScenarioWithoutDataDirWritesNothing) {
  TempDir home;
  auto file = home.write("s.scenario", "set HLevel 4\n");
  // The default data folder would be under XDG_DATA_HOME; the scenario must not make it.
  setenv("XDG_DATA_HOME", (home.path() / "xdg").c_str(), 1);
  auto r = runGame({"--root", RC_SOURCE_DIR, "--scenario", file.string()});
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_FALSE(std::filesystem::exists(home.path() / "xdg"));
}

TEST(GameBinary, ACorruptStoreIsReportedAndLeftAsItWas) {
  TempDir data;
  const std::string junk = "this is not a settings store\n";
  data.write("settings.db", junk);
  auto r = runGame(
      {"--root", RC_SOURCE_DIR, "--headless", "--frames", "1", "--data-dir", data.path().string()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find((data.path() / "settings.db").string()), std::string::npos) << r.err;
  std::ifstream in(data.path() / "settings.db", std::ios::binary);
  std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(after, junk);
}

TEST(GameBinary, ARestartKeepsTheStoreAndTheAnalyticsFileOfTheDataFolder) {
  TempDir data;
  const std::string scenes = std::string(RC_SOURCE_DIR) + "/tests/headless/scenes";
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
  auto again = runGame(
      {"--root", RC_SOURCE_DIR, "--scenario", check.string(), "--data-dir", data.path().string()});
  EXPECT_EQ(again.exitCode, 0) << again.out << again.err;
  std::ifstream in(data.path() / "analytics.jsonl");
  std::string lines((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(lineCount(lines), 1) << lines;
}

}  // namespace
