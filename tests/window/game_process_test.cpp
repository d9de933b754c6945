// The window game as a desktop runs it: a process that is told to quit, or killed, at any
// moment, on a private Xvfb display.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/run_binary.h"
#include "tests/window/game_process.h"
#include "tests/window/virtual_display.h"

namespace fs = std::filesystem;

namespace {

using testsupport::GameProcess;

const fs::path kSource = RC_SOURCE_DIR;

class GameProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!display_.start(why)) GTEST_SKIP() << "no virtual display, window tests skipped: " << why;
  }
  /// The window game, free play, as a fresh player has it.
  std::unique_ptr<GameProcess> start(const std::vector<std::string>& args,
                                     const fs::path& outputs = {}) {
    std::vector<std::string> env = display_.environment();
    // Under the sanitizers, the software GL driver is unloaded before the leak check runs, so
    // its allocations cannot be told from ours; addresses are still checked.
    env.push_back("ASAN_OPTIONS=detect_leaks=0");
    env.push_back("XDG_DATA_HOME=" + (user_.path() / "data").string());
    env.push_back("XDG_CONFIG_HOME=" + (user_.path() / "config").string());
    auto game = std::make_unique<GameProcess>(args, env, outputs.empty() ? user_.path() : outputs);
    EXPECT_TRUE(game->started());
    return game;
  }
  testsupport::VirtualDisplay display_;
  testsupport::TempDir user_;
};

TEST_F(GameProcessTest, AQuitRightAfterTheStartEndsTheGameAsAQuitDoes) {
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(signal));
    auto game = start({});
    ASSERT_TRUE(game->catchesQuit(std::chrono::seconds(10))) << game->err();
    game->signal(signal);
    // Generous: the bound tells a game that quit from one that plays on.
    std::optional<int> status = game->waitFor(std::chrono::seconds(10));
    ASSERT_TRUE(status) << "still playing 10 s after the quit\n" << game->err();
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status) << "\n"
                                    << game->err();
    EXPECT_EQ(WEXITSTATUS(*status), 0) << game->err();
  }
}

TEST_F(GameProcessTest, ASecondWindowGameOnTheSameDataFolderSaysWhoPlaysThereAndStops) {
  auto first = start({});
  ASSERT_TRUE(first->catchesQuit(std::chrono::seconds(10))) << first->err();
  // The first copy holds the folder once its lock file names it.
  const fs::path lockFile = user_.path() / "data" / "ranch-courier" / "window.lock";
  std::string holder;
  for (int i = 0; i < 1000 && holder.empty(); ++i) {
    std::ifstream in(lockFile);
    std::getline(in, holder);
    if (holder.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_FALSE(holder.empty()) << "no lock taken in " << lockFile;

  testsupport::TempDir secondOutputs;
  auto second = start({}, secondOutputs.path());
  std::optional<int> status = second->waitFor(std::chrono::seconds(30));
  ASSERT_TRUE(status) << "the second copy plays on beside the first";
  ASSERT_TRUE(WIFEXITED(*status)) << second->err();
  EXPECT_EQ(WEXITSTATUS(*status), 2);
  EXPECT_NE(second->err().find("(process " + holder + ") is playing on the data folder"),
            std::string::npos)
      << second->err();

  first->signal(SIGTERM);
  status = first->waitFor(std::chrono::seconds(10));
  ASSERT_TRUE(status && WIFEXITED(*status)) << first->err();
  EXPECT_EQ(WEXITSTATUS(*status), 0) << "the first copy plays on undisturbed";
}

}  // namespace
