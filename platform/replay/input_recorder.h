#pragma once
// Records what the player does as a scenario that the headless runner plays back frame for
// frame: the stored settings the game started with, the scene it started in, and then, before
// each frame, what changed on the input devices (`hold`/`release` of keys, `axis` values of the
// sticks and the on-screen joystick, `press` of buttons), with `frames N` for the frames in
// between. The keyboard's share of the axes comes from the keys, as it does in play.
//
// The front end calls `beforeFrame()` right before every engine step; the game must run on a
// fixed frame time for the replay to match (see the window's free play).
//
// Given a file (`writeTo`), the recording goes there as it grows, every `kFramesPerWrite`
// frames, so that a killed game leaves all but its last few frames; `finish` writes the rest.

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/replay/recording_file.h"

namespace engine {

class Button;

class InputRecorder : public EngineSystem {
 public:
  explicit InputRecorder(Engine& engine);
  ~InputRecorder() override;

  /// Starts a new recording of a game whose first frame loads `scene`.
  void start(const std::string& scene);
  /// Stops recording; the text stays.
  void stop();
  bool recording() const { return recording_; }

  /// Call right before each engine step while recording.
  void beforeFrame();

  /// A second of play at the fixed clock: what a kill may lose.
  static constexpr int kFramesPerWrite = 60;
  /// Writes the recording to `file` every `kFramesPerWrite` frames from now on.
  void writeTo(std::shared_ptr<RecordingFile> file);
  /// Stops recording and writes the whole recording to the file given to `writeTo`, to last;
  /// "" or one line naming the file and what went wrong.
  std::string finish();

  /// The scenario so far, every frame played included.
  std::string text() const;
  /// Writes `text()` to `file` at once (folders made as needed); "" or one line naming the
  /// file and what went wrong.
  std::string save(const std::filesystem::path& file) const;

  /// Where the level panels' "Save replay" writes: the player's data folder's replays/.
  std::filesystem::path folder;

  /// The axes a replay holds.
  static constexpr const char* kAxes[] = {"Vertical", "Horizontal", "run"};

 private:
  void pressed(const Button& button);
  void line(std::string text);
  void flushFrames();

  Engine& engine_;
  bool recording_ = false;
  std::string startScene_;
  bool started_ = false;  // the first frame (the scene's load) has been recorded
  std::vector<std::string> lines_;
  std::vector<std::string> presses_;  // since the last frame
  int pendingFrames_ = 0;
  int framesRecorded_ = 0;                          // the load's frame included
  std::shared_ptr<RecordingFile> file_;             // where the recording grows, if anywhere
  std::set<Key> held_;                              // as the replay holds them
  std::map<std::string, float, std::less<>> axes_;  // the replay's script values
};

}  // namespace engine
