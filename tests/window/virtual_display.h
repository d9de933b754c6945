#pragma once
// A private X display (Xvfb) for tests that open the game's window, so that they run the
// same on a desktop, on a headless server and in CI, always with Mesa's software renderer.

#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport {

class VirtualDisplay {
 public:
  VirtualDisplay() = default;
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  /// Starts Xvfb on a free display number; false with `why` set when it cannot start.
  bool start(std::string& why);
  /// ":N".
  const std::string& name() const { return name_; }
  /// The environment changes that send a child to this display and software GL.
  std::vector<std::string> environment() const;
  /// Makes those changes to this process's own environment, for a test that opens the
  /// window itself rather than running the game.
  void useInThisProcess() const;

 private:
  pid_t pid_ = -1;
  std::string name_;
};

}  // namespace testsupport
