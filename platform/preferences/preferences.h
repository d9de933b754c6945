#pragma once
// The player's own settings of the window front end: volumes, fullscreen, vsync and the key
// and gamepad bindings. They are kept in settings.json under $XDG_CONFIG_HOME/ranch-courier/
// (or ~/.config/ranch-courier/), apart from the game's stored progress.
//
// Key names are SDL's scancode names ("W", "Up", "Left Shift"); gamepad buttons are SDL's
// game controller button names ("a", "leftshoulder", "start"). The window checks them when
// it applies the bindings.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_mix.h"

namespace engine {

/// What a binding makes happen.
enum class Action { Forward, Back, Left, Right, Run, TurnLeft, TurnRight, Pause };
inline constexpr int kActionCount = 8;

struct ActionName {
  Action action;
  /// The name in settings.json and in the settings screen's operations.
  std::string_view id;
  /// What the settings screen calls it.
  std::string_view label;
};
inline constexpr std::array<ActionName, kActionCount> kActionNames{{
    {Action::Forward, "forward", "Forward"},
    {Action::Back, "back", "Back"},
    {Action::Left, "left", "Left"},
    {Action::Right, "right", "Right"},
    {Action::Run, "run", "Run"},
    {Action::TurnLeft, "turnLeft", "Turn left"},
    {Action::TurnRight, "turnRight", "Turn right"},
    {Action::Pause, "pause", "Pause"},
}};
std::optional<Action> actionFromId(std::string_view id);
std::string_view actionId(Action action);

struct Binding {
  /// Keys, most wanted first; any of them does the action.
  std::vector<std::string> keys;
  /// A gamepad button, "" for none.
  std::string button;
  friend bool operator==(const Binding&, const Binding&) = default;
};

struct Preferences {
  float master = 1;
  float effects = 1;
  float music = 1;
  bool fullscreen = false;
  bool vsync = true;
  /// By action, in the order of `Action`.
  std::array<Binding, kActionCount> bindings = defaultBindings();

  static std::array<Binding, kActionCount> defaultBindings();
  Binding& binding(Action a) { return bindings[static_cast<size_t>(a)]; }
  const Binding& binding(Action a) const { return bindings[static_cast<size_t>(a)]; }
  AudioVolumes volumes() const { return {.master = master, .effects = effects, .music = music}; }

  /// Makes `key` the first key of `action` in place of the one it had (the other keys stay),
  /// taking it away from any other action; a key that is already the action's moves first.
  void bindKey(Action action, const std::string& key);
  /// Binds `button` as the gamepad button of `action`, taking it away from any other action.
  void bindButton(Action action, const std::string& button);

  friend bool operator==(const Preferences&, const Preferences&) = default;
};

/// settings.json as text.
std::string preferencesJson(const Preferences& preferences);
/// Reads settings.json text. A value that is missing keeps its default; anything that is not
/// what the file should hold sets `problem` to one line naming the field and what is wrong, and
/// the result is the defaults.
Preferences parsePreferences(std::string_view text, std::string& problem);

/// The most a settings file may hold; anything bigger is not one the game wrote.
inline constexpr size_t kPreferencesFileLimit = 1 << 20;

/// The text of settings.json, read without ever waiting on it: nothing (and no problem) when
/// there is no such file; otherwise the text, or nothing with `problem` set to what is wrong
/// ("is a folder, not a file", "is larger than 1 MiB"). Links are followed: the player may keep
/// the file anywhere.
std::optional<std::string> readPreferencesFile(const std::filesystem::path& file,
                                               std::string& problem);

/// $XDG_CONFIG_HOME/ranch-courier/settings.json (an absolute $XDG_CONFIG_HOME only), else
/// ~/.config/ranch-courier/settings.json; empty when no home folder is known.
std::filesystem::path defaultPreferencesFile();

}  // namespace engine
