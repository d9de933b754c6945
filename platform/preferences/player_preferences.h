#pragma once
// The preferences of the running game, and their file. Changes made on the settings screen
// (or by F11) are written at once, atomically: a crash never leaves half a file.
//
// A file that can't be read as settings is reported (its path and what is wrong) and the
// defaults are used; the file itself is left for the player to mend. Only when the player
// changes a setting is a new file written; the broken one is then kept beside it as
// settings.json.broken (replacing an older one of that name).

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/engine/engine.h"
#include "platform/preferences/preferences.h"

namespace engine {

class PlayerPreferences : public EngineSystem {
 public:
  explicit PlayerPreferences(Engine& engine) : engine_(engine) {}

  /// Reads the preferences from `file` (the defaults when it doesn't exist); changes are
  /// written there from now on. A broken file is one error line in the engine's log.
  void load(const std::filesystem::path& file);
  /// Where changes are written; empty: they stay in memory (headless runs and tests).
  const std::filesystem::path& file() const { return file_; }

  const Preferences& get() const { return preferences_; }
  /// Changes the preferences and writes them (a failed write is an error line; the change
  /// still holds for this run).
  void change(const std::function<void(Preferences&)>& edit);
  /// Counts changes, so that the front end applies only what is new.
  int revision() const { return revision_; }

  /// A binding the settings screen waits for: the next key or gamepad button the player
  /// presses becomes the action's.
  struct Waiting {
    Action action;
    bool gamepad = false;
  };
  const std::optional<Waiting>& waiting() const { return waiting_; }
  void waitFor(std::optional<Waiting> w) { waiting_ = w; }

 private:
  void save();

  Engine& engine_;
  std::filesystem::path file_;
  Preferences preferences_;
  bool brokenOnDisk_ = false;
  int revision_ = 0;
  std::optional<Waiting> waiting_;
};

}  // namespace engine
