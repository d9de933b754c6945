#include "platform/replay/input_recorder.h"

#include <charconv>

#include "platform/core/game_object.h"
#include "platform/core/settings.h"
#include "platform/ui/button.h"
#include "platform/ui/button_presses.h"

namespace engine {

namespace {

constexpr const char* kKeyNames[] = {"A",      "D",     "W",    "S",     "Left",
                                     "Right",  "Up",    "Down", "Shift", "Space",
                                     "Escape", "Enter", "P",    "R",     "N"};

/// A scenario argument: as it is when it holds no blank, quote or backslash, else quoted.
std::string argument(const std::string& text) {
  bool plain = !text.empty() && text.find_first_of(" \t\"\\#") == std::string::npos;
  if (plain) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + '"';
}

/// The shortest text that reads back as exactly `v`.
std::string number(float v) {
  char text[32];
  auto [end, ec] = std::to_chars(text, text + sizeof text, v);
  return std::string(text, end);
}

/// Of the sources other than the keyboard, the value pushed furthest (the first on a tie, as
/// `Input::axis` chooses), which a replay's script source stands in for.
float nonKeyboardAxis(const Input& input, const char* name) {
  float best = 0;
  for (InputSource source : {InputSource::Gamepad, InputSource::Joystick, InputSource::Script}) {
    float v = input.sourceAxis(source, name);
    if (std::abs(v) > std::abs(best)) best = v;
  }
  return best;
}

}  // namespace

InputRecorder::InputRecorder(Engine& engine) : engine_(engine) {
  engine_.system<ButtonPresses>().watcher = [this](const Button& b) { pressed(b); };
}

InputRecorder::~InputRecorder() {
  if (auto* presses = engine_.findSystem<ButtonPresses>()) presses->watcher = nullptr;
}

void InputRecorder::start(const std::string& scene) {
  lines_.clear();
  presses_.clear();
  held_.clear();
  axes_.clear();
  pendingFrames_ = 0;
  framesRecorded_ = 0;
  started_ = false;
  startScene_ = scene;
  recording_ = true;
  line("# A game recorded in the window; play it back with");
  line("#   ranch-courier --headless --scenario FILE");
  // The game starts from the player's stored progress; the replay starts from the same.
  for (const auto& [key, value] : engine_.settings().entries())
    line("set " + argument(key) + " " + std::to_string(value));
}

void InputRecorder::stop() {
  recording_ = false;
}

void InputRecorder::line(std::string text) {
  lines_.push_back(std::move(text));
}

void InputRecorder::flushFrames() {
  if (pendingFrames_ > 0) line("frames " + std::to_string(pendingFrames_));
  pendingFrames_ = 0;
}

void InputRecorder::pressed(const Button& button) {
  if (!recording_) return;
  presses_.push_back("press " + argument(button.gameObject().path()));
}

void InputRecorder::beforeFrame() {
  if (!recording_) return;
  Input& input = engine_.system<Input>();
  std::vector<std::string> changes = std::move(presses_);
  presses_.clear();
  for (const char* name : kKeyNames) {
    Key key = *keyFromName(name);
    bool held = held_.contains(key);
    // Went down since the last frame: pressed again after a release the replay hasn't seen.
    if (input.keyDown(key) && held) {
      changes.push_back(std::string("release ") + name);
      held = false;
    }
    if (input.keyDown(key) && !held) {
      changes.push_back(std::string("hold ") + name);
      held = true;
    }
    // Up now: a tap within one frame goes down and up before it, as the player's did.
    if (held && !input.keyHeld(key)) {
      changes.push_back(std::string("release ") + name);
      held = false;
    }
    if (held)
      held_.insert(key);
    else
      held_.erase(key);
  }
  for (const char* name : kAxes) {
    float v = nonKeyboardAxis(input, name);
    auto it = axes_.find(name);
    float before = it == axes_.end() ? 0.0f : it->second;
    if (v != before) {
      changes.push_back(std::string("axis ") + name + " " + number(v));
      axes_[name] = v;
    }
  }
  if (!changes.empty()) flushFrames();
  for (std::string& change : changes)
    line(std::move(change));
  if (!started_) {
    // The first frame is the one that loads the scene, as `load` plays it.
    line("load " + argument(startScene_));
    started_ = true;
  } else {
    ++pendingFrames_;
  }
  // A failed write is not the end of the recording: the next one may work (space freed),
  // and `finish` reports the last.
  ++framesRecorded_;
  if (file_ && framesRecorded_ % kFramesPerWrite == 0) file_->write(text(), false);
}

void InputRecorder::writeTo(std::shared_ptr<RecordingFile> file) {
  file_ = std::move(file);
}

std::string InputRecorder::finish() {
  stop();
  if (!file_) return "";
  return file_->write(text(), true);
}

std::string InputRecorder::text() const {
  std::string out;
  for (const std::string& l : lines_)
    out += l + '\n';
  if (pendingFrames_ > 0) out += "frames " + std::to_string(pendingFrames_) + '\n';
  return out;
}

std::string InputRecorder::save(const std::filesystem::path& file) const {
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) return file.string() + ": can't make its folder (" + ec.message() + ")";
  std::string problem;
  std::unique_ptr<RecordingFile> out = RecordingFile::open(file, problem);
  return out ? out->write(text(), true) : problem;
}

}  // namespace engine
