#pragma once
// The game as a desktop runs it: a process in the background, its output in files, that a test
// tells to quit, kills or waits for. Killed if a test leaves it running.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

class GameProcess {
 public:
  /// Starts the game on the source tree's data with `args`, its environment changed by
  /// `changes` as `runGame` takes them, its output to `outputs`/stdout and `outputs`/stderr.
  GameProcess(const std::vector<std::string>& args, const std::vector<std::string>& changes,
              const std::filesystem::path& outputs);
  ~GameProcess();
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  /// Waits up to `limit` until the game handles SIGTERM itself: the earliest moment at which
  /// it can tell a quit from a kill.
  bool catchesQuit(std::chrono::milliseconds limit);
  void signal(int number);
  /// Waits up to `limit` for the game to end: its wait status, or nullopt while it runs on.
  std::optional<int> waitFor(std::chrono::milliseconds limit);
  std::string err() const;

 private:
  pid_t pid_ = -1;
  std::filesystem::path err_;
};

}  // namespace testsupport
