// A game recorded in the window and killed outright still leaves its recording, up to the
// last write, and that recording replays headless.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/run_binary.h"
#include "tests/window/virtual_display.h"

namespace fs = std::filesystem;

extern char** environ;

namespace {

std::string read(const fs::path& file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

/// Total frames a recording plays: the load's, and those of its `frames` lines.
int framesOf(const std::string& recording) {
  std::istringstream lines(recording);
  int total = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("load ")) ++total;
    if (line.starts_with("frames ")) total += std::stoi(line.substr(7));
  }
  return total;
}

/// Starts the game with `args` and the environment changed by `changes` (as runGame takes
/// them), its output to files in `outputs`; its process id, or -1.
pid_t spawnGame(const std::vector<std::string>& args, const std::vector<std::string>& changes,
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
  std::vector<std::string> words{RC_BINARY};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words)
    argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (outputs / "stdout").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (outputs / "stderr").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  if (posix_spawn(&pid, RC_BINARY, &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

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
  pid_t pid = spawnGame({"--root", RC_SOURCE_DIR, "--record", target.string()}, env, dir.path());
  ASSERT_GT(pid, 0);

  // Two writes at least, so that the one the kill finds has replaced an earlier one. The
  // bound only tells a game that writes nothing from one that is slow to start.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int status = 0;
  bool ended = false;
  while (framesOf(read(target)) < 120 && std::chrono::steady_clock::now() < until) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      ended = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  ASSERT_FALSE(ended) << "the game ended by itself:\n" << read(dir.path() / "stderr");
  ASSERT_TRUE(WIFSIGNALED(status));

  std::string recording = read(target);
  int frames = framesOf(recording);
  EXPECT_GE(frames, 120) << read(dir.path() / "stderr");
  EXPECT_EQ(frames % 60, 0) << "a write holds whole seconds of play\n" << recording;
  EXPECT_TRUE(recording.ends_with('\n')) << recording;

  auto replay =
      testsupport::runGame({"--root", RC_SOURCE_DIR, "--headless", "--scenario", target.string()},
                           {}, {"XDG_DATA_HOME=" + (dir.path() / "data").string()});
  EXPECT_EQ(replay.exitCode, 0) << replay.err << "\n" << recording;
}

}  // namespace
