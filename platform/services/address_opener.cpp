/*
 * Checks addresses against a short list of schemes, starts programs without a shell and collects
 * them once they end. The functions keep no state: the caller holds the pid that `spawnProgram`
 * returns and hands it to `reapPrograms` later. Until then an ended program stays a zombie.
 */
#include "platform/services/address_opener.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace engine {

std::string checkAddress(std::string_view address) {
  if (address.empty()) return "the address is empty";
  // Control characters have no place in an address, and a newline could forge a log line.
  if (std::ranges::any_of(address,
                          [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
    return "the address holds a control character";
  size_t colon = address.find(':');
  // Without a colon the scheme is empty and fails the test below, so past that test `colon` is a
  // real position. For "https:" it is 5 and the size 6, hence nothing after the scheme.
  std::string scheme(address.substr(0, colon == std::string_view::npos ? 0 : colon));
  std::ranges::transform(scheme, scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  if (scheme != "market" && scheme != "https" && scheme != "http")
    return "only market:, https: and http: addresses are opened";
  if (colon + 1 == address.size()) return "the address has nothing after its scheme";
  return "";
}

SpawnResult spawnProgram(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> owned;
  owned.reserve(args.size() + 1);
  owned.push_back(program);
  owned.insert(owned.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // `argv` points into the strings of `owned`, which must not change until the spawn call returns.
  for (std::string& a : owned)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  int rc = program.find('/') == std::string::npos
               ? posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ)
               : posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  // The spawn calls return the error number themselves, so `errno` is not consulted.
  if (rc != 0) return {-1, "cannot start " + program + ": " + std::strerror(rc)};
  return {static_cast<int>(pid), ""};
}

std::vector<int> reapPrograms(std::vector<int>& pids, bool wait) {
  std::vector<int> codes;
  std::vector<int> running;
  for (int pid : pids) {
    int status = 0;
    pid_t got;
    do {
      got = waitpid(pid, &status, wait ? 0 : WNOHANG);
    } while (got < 0 && errno == EINTR);
    if (got == 0) {
      running.push_back(pid);
      continue;
    }
    // An exit with 3 gives 3. A program killed by a signal gives -1, and so does a pid that
    // `waitpid` refuses, which also leaves the list.
    codes.push_back(got > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  }
  pids = std::move(running);
  return codes;
}

}  // namespace engine
