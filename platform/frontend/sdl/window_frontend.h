#pragma once
// The window front end: what a player uses. The engine steps on the fixed frame clock, as
// many steps as real time asks for (so that the recorded game replays exactly), the 3D view
// and the interface are drawn after them, the audible sources play, and the player's devices
// feed input under the player's settings. With a scenario or for a
// screenshot it runs on the fixed headless clock instead, so that it plays exactly as a
// headless run does, only visibly.

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/frontend.h"
#include "platform/frontend/sdl/sdl_input.h"
#include "platform/frontend/sdl/sdl_window.h"

namespace engine {

namespace scenario {
class GameLauncher;
}
class AudioOut;
class RecordingFile;
class SceneRenderer;
struct PlayOptions;
class UiPainter;

struct WindowFrontEndOptions {
  WindowOptions window;
  /// The scene to start with; a scenario starts without one unless it is given.
  std::optional<std::string> startScene;
  /// A scenario to play (on the fixed clock) instead of free play.
  std::optional<std::filesystem::path> scenario;
  /// After the frames or the scenario, the last frame is written to this PNG and the game ends.
  std::optional<std::filesystem::path> screenshot;
  /// Frames to play before the screenshot (1 when not given). Not used by a scenario.
  std::optional<int> frames;
  /// Seconds of one frame on the fixed clock.
  double frameSeconds = 1.0 / 60;
  std::filesystem::path regularFont;
  std::filesystem::path boldFont;
  PauseButtons pauseButtons;
  /// Ends the game with its exit-time save, and lets a scenario `restart` it.
  scenario::GameLauncher* launcher = nullptr;
  /// Where scene loads (and a scenario's story) are printed.
  std::ostream* out = nullptr;
  /// Told a one-line problem: the game cannot start, a file cannot be read.
  std::function<void(const std::string&)> report;

  /// Free play only. The player's settings file (preferences/player_preferences.h); empty:
  /// the defaults, kept in memory.
  std::filesystem::path preferencesFile;
  /// --fullscreen or --windowed, which win over the settings file for this run.
  std::optional<bool> fullscreenAsked;
  /// Where the clips are (the game's assets/ folder); sound plays in free play.
  std::filesystem::path assets;
  /// Where the game played is written as a scenario, as it grows and when the window closes
  /// (checked before the window opens: see RecordingFile).
  std::shared_ptr<RecordingFile> record;
  /// Where the level panels' "Save replay" writes.
  std::filesystem::path replayFolder;
};

class WindowFrontEnd : public FrontEnd {
 public:
  /// Opens the window and readies drawing; nullptr with `error` set (one line) when there is
  /// no display or no OpenGL 3.3.
  static std::unique_ptr<WindowFrontEnd> open(WindowFrontEndOptions options, std::string& error);
  ~WindowFrontEnd() override;

  /// The scene to start with, and what ends the game with its exit-time save (and restarts
  /// it for a scenario), known once the game is made: see `WindowFrontEndOptions`.
  void setStart(std::optional<std::string> scene, scenario::GameLauncher* launcher) {
    options_.startScene = std::move(scene);
    options_.launcher = launcher;
  }
  int run(Engine& engine) override;

  /// Draws the running scene of `engine` (the 3D view, then the interface) without showing it.
  void draw(Engine& engine);
  /// Shows what `draw` drew.
  void present();
  /// Waits until the graphics card has finished everything drawn so far (for measuring).
  void finishDrawing();
  SdlWindow& window() { return *window_; }
  const SceneRenderer& renderer() const { return *renderer_; }

 private:
  explicit WindowFrontEnd(WindowFrontEndOptions options);
  /// Handles pending window events; false once the player has closed the window or the
  /// desktop has asked the game to quit (quit_signals.h), at this pump or any before.
  bool pumpEvents(Engine& engine, bool playerInput);
  // What the window adds to the play loop: on the fixed clock with no player's devices
  // (a scenario, a screenshot), or as a player plays.
  class Scripted;
  class FreePlay;
  PlayOptions playOptions() const;
  int playFreely(Engine& engine, const PlayOptions& play);
  /// Brings the window and the sound in line with the player's settings when they changed.
  void applyPreferences(Engine& engine);

  WindowFrontEndOptions options_;
  std::unique_ptr<SdlWindow> window_;
  std::unique_ptr<SceneRenderer> renderer_;
  std::unique_ptr<UiPainter> painter_;
  std::unique_ptr<SdlInput> input_;
  std::unique_ptr<AudioOut> audio_;
  int appliedPreferences_ = -1;
  /// A quit seen by any pump stays seen: the one before the loop starts is no less a quit.
  bool closed_ = false;
};

}  // namespace engine
