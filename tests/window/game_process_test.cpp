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
#include "tests/window/virtual_display.h"

namespace fs = std::filesystem;

extern char** environ;

namespace {

const fs::path kSource = RC_SOURCE_DIR;

/// The game running in the background, its output in files; killed if a test leaves it.
class GameProcess {
 public:
  GameProcess(const std::vector<std::string>& args, const std::vector<std::string>& changes,
              const fs::path& outputs) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      env.emplace_back(*e);
    for (const std::string& change : changes) {
      std::string name = change.substr(0, change.find('='));
      std::erase_if(env, [&](const std::string& e) { return e.starts_with(name + "="); });
      if (change.find('=') != std::string::npos) env.push_back(change);
    }
    std::vector<char*> envp;
    for (std::string& e : env)
      envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> words{RC_BINARY, "--root", kSource.string()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words)
      argv.push_back(w.data());
    argv.push_back(nullptr);
    err_ = outputs / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (outputs / "stdout").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&pid_, RC_BINARY, &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~GameProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool started() const { return pid_ > 0; }
  /// Waits up to `limit` until the game handles SIGTERM itself: the earliest moment at which
  /// it can tell a quit from a kill.
  bool catchesQuit(std::chrono::milliseconds limit) {
    auto until = std::chrono::steady_clock::now() + limit;
    do {
      std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
      for (std::string line; std::getline(status, line);)
        if (line.starts_with("SigCgt:") &&
            (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1) & 1))
          return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (std::chrono::steady_clock::now() < until);
    return false;
  }
  void signal(int number) { kill(pid_, number); }
  /// Waits up to `limit` for the game to end: its wait status, or nullopt while it runs on.
  std::optional<int> waitFor(std::chrono::milliseconds limit) {
    auto until = std::chrono::steady_clock::now() + limit;
    do {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return status;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < until);
    return std::nullopt;
  }
  std::string err() const {
    std::ifstream in(err_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  pid_t pid_ = -1;
  fs::path err_;
};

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
