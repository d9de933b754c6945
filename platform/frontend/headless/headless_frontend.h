#pragma once
// The headless front end: no window and a fixed frame clock, so that every run is the same.
// It plays the game for a number of frames (or until it quits), or runs a scenario file.

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include "platform/frontend/frontend.h"

namespace engine {

struct HeadlessOptions {
  /// Seconds of one frame.
  double frameSeconds = 1.0 / 60;
  /// Frames to play; without it the game plays until it quits. Not used by a scenario.
  std::optional<int> frames;
  /// The scene to start with; a scenario starts without one unless it is given.
  std::optional<std::string> startScene;
  /// A scenario file to run instead of free play.
  std::optional<std::filesystem::path> scenario;
  /// Where scene loads (and a scenario's story) are printed.
  std::ostream* out = nullptr;
  /// Told the one-line reason when the game cannot start.
  std::function<void(const std::string&)> reportFailure;
};

class HeadlessFrontEnd : public FrontEnd {
 public:
  explicit HeadlessFrontEnd(HeadlessOptions options) : options_(std::move(options)) {}
  /// Free play: 0, or 1 when the start scene cannot be loaded. A scenario: its exit code.
  int run(Engine& engine) override;

 private:
  int fail(const std::string& message) const;
  HeadlessOptions options_;
};

/// Loads `name` and runs the frame that brings it in through `stepFrame`; false when the
/// scene is not running afterwards (it is unknown or invalid: the log says why).
bool startScene(Engine& engine, const std::string& name, const std::function<void()>& stepFrame);

}  // namespace engine
