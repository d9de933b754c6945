/*
 * Runs the game binary as a child process with a changed environment and its output in files. The
 * process id carries the state: the constructor sets it, a failed spawn or a collected exit makes
 * it -1, and the destructor kills only what is above zero. A test waits for the game to catch the
 * quit signal, sends it, then collects the wait status.
 */
#include "tests/window/game_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace testsupport {

namespace fs = std::filesystem;

GameProcess::GameProcess(const std::vector<std::string>& args,
                         const std::vector<std::string>& changes, const fs::path& outputs) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    env.emplace_back(*e);
  for (const std::string& change : changes) {
    // Without an equals sign, find gives npos and the whole text is the name: "A=1" replaces A, a
    // bare "A" only removes it.
    std::string name = change.substr(0, change.find('='));
    std::erase_if(env, [&](const std::string& e) { return e.starts_with(name + "="); });
    if (change.find('=') != std::string::npos) env.push_back(change);
  }
  std::vector<char*> envp;
  // These pointers reach into env's strings, so env must not change from here until the spawn.
  for (std::string& e : env)
    envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> words{RC_BINARY, "--root", std::string(RC_SOURCE_DIR)};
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
  // posix_spawn returns its error instead of setting errno.
  if (posix_spawn(&pid_, RC_BINARY, &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
}

GameProcess::~GameProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

bool GameProcess::catchesQuit(std::chrono::milliseconds limit) {
  auto until = std::chrono::steady_clock::now() + limit;
  do {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    // SigCgt is a hex mask with bit n - 1 for signal n: SIGTERM, 15, is bit 14, or 4000.
    for (std::string line; std::getline(status, line);)
      if (line.starts_with("SigCgt:") &&
          (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1) & 1))
        return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  } while (std::chrono::steady_clock::now() < until);
  return false;
}

void GameProcess::signal(int number) {
  kill(pid_, number);
}

std::optional<int> GameProcess::waitFor(std::chrono::milliseconds limit) {
  auto until = std::chrono::steady_clock::now() + limit;
  do {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // Once collected, the id may be reused, so the destructor must not kill it.
      pid_ = -1;
      return status;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (std::chrono::steady_clock::now() < until);
  return std::nullopt;
}

std::string GameProcess::err() const {
  std::ifstream in(err_);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace testsupport
