// The start screen's privacy notice across starts of the game: once continued past, it is
// remembered in the data folder, so a later start goes straight on to the main menu and a
// fresh data folder shows the notice again.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/run_binary.h"

namespace {

using testsupport::runGame;
using testsupport::TempDir;

TEST(PrivacyNotice, ContinuedPastOnceItIsSkippedUntilTheDataFolderIsFresh) {
  TempDir dir;
  const std::string data = (dir.path() / "data").string();
  auto start = [&](const std::string& folder, const std::string& name, const std::string& steps) {
    auto file = dir.write(name, steps);
    return runGame({"--root", RC_SOURCE_DIR, "--scenario", file.string(), "--scene", "Start",
                    "--data-dir", folder});
  };

  auto first = start(data, "first.scenario",
                     "expect active /Canvas/StartScreen/Notice\n"
                     "frames 2\n"
                     "expect scene Start\n"
                     "press Continue\n"
                     "frames 1\n"
                     "expect scene MainMenu\n");
  EXPECT_EQ(first.exitCode, 0) << first.out << first.err;

  auto later = start(data, "later.scenario",
                     "expect inactive /Canvas/StartScreen\n"
                     "frames 1\n"
                     "expect scene MainMenu\n");
  EXPECT_EQ(later.exitCode, 0) << later.out << later.err;

  auto fresh = start((dir.path() / "fresh").string(), "fresh.scenario",
                     "frames 2\n"
                     "expect scene Start\n"
                     "expect active /Canvas/StartScreen/Notice\n");
  EXPECT_EQ(fresh.exitCode, 0) << fresh.out << fresh.err;
}

}  // namespace
