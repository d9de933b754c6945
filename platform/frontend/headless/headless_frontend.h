#pragma once
// The headless front end: no window and a fixed frame clock, so that every run is the same.
// It plays the game for a number of frames (or until it quits), or runs a scenario file.

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include "platform/engine/frontend.h"

namespace engine {

namespace scenario {
class GameLauncher;
}

struct HeadlessOptions {
  /// Seconds of one frame.
  double frameSeconds = 1.0 / 60;
  /// Frames to play; without it the game plays until it quits. Not used by a scenario.
  std::optional<int> frames;
  /// The scene to start with; a scenario starts without one unless it is given.
  std::optional<std::string> startScene;
  /// A scenario file to run instead of free play.
  std::optional<std::filesystem::path> scenario;
  /// Ends the game with its exit-time save, and lets a scenario `restart` it; none: no save.
  scenario::GameLauncher* launcher = nullptr;
  /// Where scene loads (and a scenario's story) are printed.
  std::ostream* out = nullptr;
  /// Told the one-line reason when the game cannot start or its progress cannot be saved.
  std::function<void(const std::string&)> reportFailure;
};

class HeadlessFrontEnd : public FrontEnd {
 public:
  explicit HeadlessFrontEnd(HeadlessOptions options) : options_(std::move(options)) {}
  /// Free play: 0, or 1 when the start scene cannot be loaded or progress cannot be saved.
  /// A scenario: its exit code (1 too when progress cannot be saved).
  int run(Engine& engine) override;

 private:
  HeadlessOptions options_;
};

/// Loads `name` and runs the frame that brings it in through `stepFrame`; false when the
/// scene is not running afterwards (it is unknown or invalid: the log says why).
bool startScene(Engine& engine, const std::string& name, const std::function<void()>& stepFrame);

/// Runs the scenario of `options` on `engine`, `afterFrame` after each of its frames, then
/// ends the game with its exit-time save. Returns the scenario's exit code.
int playScenario(Engine& engine, const HeadlessOptions& options,
                 const std::function<void(Engine&)>& afterFrame = {});

/// Plays `frames` (or until the game quits; every frame when `frames` is nullopt) on the start
/// scene of `options`, `stepFrame` running each, then ends the game with its exit-time save.
/// `keepGoing` is asked before each frame after the first (a closed window says no).
int playFrames(Engine& engine, const HeadlessOptions& options,
               const std::function<void()>& stepFrame, const std::function<bool()>& keepGoing);

}  // namespace engine
