#pragma once
// The loop both front ends play: a scenario, or free play on the start scene for a number of
// frames or until the game quits, ended with the game's exit-time save. A front end adds only
// what it has beside the engine (`PlayDevices`): its devices, its drawing, and the clock a
// frame of free play runs on. It lives beside the headless front end, whose fixed clock and
// scenario runner the window front end plays on too.

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

namespace engine {

class Engine;
namespace scenario {
class GameLauncher;
}

struct PlayOptions {
  /// Seconds of one frame on the fixed clock.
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

/// What a front end adds to the loop. As they are, the headless front end's: no devices,
/// nothing drawn, one step of the fixed clock a frame.
class PlayDevices {
 public:
  virtual ~PlayDevices() = default;
  /// Handles the devices' pending events: in free play before each frame, where false ends
  /// the game (the player closed the window); in a scenario after each frame, which plays on
  /// whatever it returns.
  virtual bool poll(Engine& /*game*/) { return true; }
  /// Runs one frame of free play.
  virtual void runFrame(Engine& game, double frameSeconds);
  /// Shows the frame just run, with the game that ran it (a scenario's `restart` makes
  /// another).
  virtual void show(Engine& /*game*/) {}
};

/// Plays `game` as `options` say, on `devices`. Free play: 0, or 1 when the start scene
/// cannot be loaded or progress cannot be saved. A scenario: its exit code (1 too when
/// progress cannot be saved).
int play(Engine& game, const PlayOptions& options, PlayDevices& devices);

}  // namespace engine
