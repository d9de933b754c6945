// A game recorded in the window and killed outright still leaves its recording, up to the
// last write, and that recording replays headless.

#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include "tests/support/replay_yard.h"
#include "tests/support/run_binary.h"
#include "tests/window/game_process.h"
#include "tests/window/virtual_display.h"

namespace fs = std::filesystem;

namespace {

using testsupport::framesOf;
using testsupport::readText;

TEST(RecordKill, AKilledWindowGameLeavesARecordingThatReplaysToItsLastWrite) {
  testsupport::VirtualDisplay display;
  std::string why;
  if (!display.start(why)) GTEST_SKIP() << "no virtual display, window tests skipped: " << why;
  testsupport::TempDir dir;
  // As long a name as a file system takes: the recording's temporary must not add to it.
  fs::path target = dir.path() / (std::string(241, 'k') + ".scenario");
  std::vector<std::string> env = display.environment();
  env.push_back("ASAN_OPTIONS=detect_leaks=0");
  env.push_back("XDG_DATA_HOME=" + (dir.path() / "data").string());
  env.push_back("XDG_CONFIG_HOME=" + (dir.path() / "config").string());
  testsupport::GameProcess game({"--record", target.string()}, env, dir.path());
  ASSERT_TRUE(game.started());

  // Two writes at least, so that the one the kill finds has replaced an earlier one. The
  // bound only tells a game that writes nothing from one that is slow to start.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::optional<int> ended;
  while (framesOf(readText(target)) < 120 && std::chrono::steady_clock::now() < until)
    if ((ended = game.waitFor(std::chrono::milliseconds(50)))) break;
  ASSERT_FALSE(ended) << "the game ended by itself:\n" << game.err();
  game.signal(SIGKILL);
  std::optional<int> status = game.waitFor(std::chrono::seconds(10));
  ASSERT_TRUE(status && WIFSIGNALED(*status));

  std::string recording = readText(target);
  int frames = framesOf(recording);
  EXPECT_GE(frames, 120) << readText(dir.path() / "stderr");
  EXPECT_EQ(frames % 60, 0) << "a write holds whole seconds of play\n" << recording;
  EXPECT_TRUE(recording.ends_with('\n')) << recording;

  auto replay =
      testsupport::runGame({"--root", RC_SOURCE_DIR, "--headless", "--scenario", target.string()},
                           {}, {"XDG_DATA_HOME=" + (dir.path() / "data").string()});
  EXPECT_EQ(replay.exitCode, 0) << replay.err << "\n" << recording;
}

}  // namespace
