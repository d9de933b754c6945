// Leaving the game from the main menu's exit panel, as a player meets it: yes ends the game
// with exit code 0 and the progress saved; no keeps it running.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/run_binary.h"

namespace {

using testsupport::runGame;
using testsupport::TempDir;

// Two separate runs of the game share one data directory. The second can only see the 4 if the
// first wrote it to disk before quitting.
TEST(ExitPanel, YesQuitsWithExitCode0AndTheProgressSaved) {
  TempDir dir;
  std::string data = (dir.path() / "data").string();
  auto leave = dir.write("leave.scenario",
                         "load MainMenu\n"
                         "set HUnlockLevels 4\n"
                         "press _exit\n"
                         "press yes\n");
  auto r = runGame({"--root", RC_SOURCE_DIR, "--scenario", leave.string(), "--data-dir", data});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  // Searched for as one unbroken piece, so the event, its two analytics lines and the quit must
  // come in this order with nothing between them.
  EXPECT_NE(r.out.find("event level_started_Exit_Yes_MainMenu\nlog Analytics: "
                       "level_startedExit_Yes_MainMenu\nlog Analytics: "
                       "logLevelStarted:Exit_Yes:MainMenu\nquit\n"),
            std::string::npos)
      << r.out;

  // Loads no scene and sets nothing, so the value has to come from the saved data.
  auto back = dir.write("back.scenario", "expect setting HUnlockLevels 4\n");
  auto again = runGame({"--root", RC_SOURCE_DIR, "--scenario", back.string(), "--data-dir", data});
  EXPECT_EQ(again.exitCode, 0) << again.out << again.err;
}

TEST(ExitPanel, NothingRunsAfterTheGameHasQuit) {
  TempDir dir;
  auto file = dir.write("after.scenario",
                        "load MainMenu\n"
                        "press _exit\n"
                        "press yes\n"
                        "expect scene MainMenu\n");
  auto r = runGame({"--root", RC_SOURCE_DIR, "--scenario", file.string()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find("quit\nFAIL line 4: the game running, found it quit at line 3\n"),
            std::string::npos)
      << r.out;
}

}  // namespace
