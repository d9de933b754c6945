/*
 * Runs an Xvfb server as a child process for as long as the object lives, and describes the
 * environment that leads a program to it. Starting spawns the server and blocks on a pipe until
 * the display number arrives; the name built from it feeds the environment list, so start has to
 * succeed before that list is used. The destructor ends whatever server was spawned.
 */
#include "tests/window/virtual_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace testsupport {

bool VirtualDisplay::start(std::string& why) {
  int fds[2];
  // Close-on-exec keeps both original ends out of Xvfb; the copy that dup2 makes does not carry
  // the flag.
  if (pipe2(fds, O_CLOEXEC) != 0) {
    why = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  // Xvfb picks a free display and writes its number to the descriptor -displayfd names.
  constexpr int kDisplayFd = 3;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The read end may itself be descriptor 3: it is closed (on exec) before the write end
  // takes that number.
  posix_spawn_file_actions_adddup2(&actions, fds[1], kDisplayFd);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::string fd = std::to_string(kDisplayFd);
  const char* argv[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen",  "0",
                        "1920x1200x24", "-nolisten",  "tcp",      "-noreset", nullptr};
  int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write end, or an Xvfb that dies early would not show up as end of
  // file on the read below.
  close(fds[1]);
  // posix_spawnp returns the error number itself, so the message is built from `spawned` and not
  // from errno.
  if (spawned != 0) {
    close(fds[0]);
    pid_ = -1;
    why = std::string("Xvfb cannot be started: ") + std::strerror(spawned) +
          " (install the xvfb package)";
    return false;
  }
  // Reading 9, 9 and a newline gives "99" and the name ":99"; end of file or a timed-out poll also
  // ends the loop.
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  char c = 0;
  // Xvfb writes the number and a newline once it accepts clients.
  while (poll(&p, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
    number += c;
  close(fds[0]);
  // pid_ stays set on this path, so the destructor still stops the server.
  if (number.empty()) {
    why = "Xvfb started but gave no display within 20 s";
    return false;
  }
  name_ = ":" + number;
  return true;
}

VirtualDisplay::~VirtualDisplay() {
  // kill with 0 or -1 would signal a whole group of processes, not one child.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
}

std::vector<std::string> VirtualDisplay::environment() const {
  // An entry without "=" means the variable is to be removed.
  return {"DISPLAY=" + name_, "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=x11", "LIBGL_ALWAYS_SOFTWARE=1",
          "GALLIUM_DRIVER=llvmpipe"};
}

void VirtualDisplay::useInThisProcess() const {
  for (const std::string& change : environment()) {
    // Splits at the first "=", so a value may contain more of them.
    const auto eq = change.find('=');
    if (eq == std::string::npos)
      unsetenv(change.c_str());
    else
      setenv(change.substr(0, eq).c_str(), change.substr(eq + 1).c_str(), 1);
  }
}

}  // namespace testsupport
