#pragma once
// Opening an address (a store page, a web page) with the system. Only market:, https: and
// http: addresses are opened, and never through a shell: the address is one argument of the
// opener program.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// "" when `address` may be opened; otherwise why not.
std::string checkAddress(std::string_view address);

struct SpawnResult {
  int pid = -1;
  /// "" on success.
  std::string error;
};

/// Starts `program` (looked up on PATH unless it holds a '/') with `args` as its arguments,
/// without a shell. Does not wait for it.
SpawnResult spawnProgram(const std::string& program, const std::vector<std::string>& args);

/// Collects started programs that have ended; with `wait`, waits for each of them.
/// Returns their exit codes in order of starting (-1 for one that did not end normally).
std::vector<int> reapPrograms(std::vector<int>& pids, bool wait);

}  // namespace engine
