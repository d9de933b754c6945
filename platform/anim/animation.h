#pragma once
// Clip playback and animation state machines.
//
// Animation holds a character's clips by name on one layer and blends between them: a
// cross-fade brings the asked-for clip up to full weight over its fade time while every other
// clip of the layer fades out and stops. Weights advance in the frame step with scaled time,
// so a fade stands still while the game is paused.
//
// Animator is a small state machine driven by boolean parameters: states by name, and
// transitions "From -> To when param" (or "when !param") checked every frame while it is
// enabled. Parameters can be set and read at any time, also while it is disabled.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"

namespace engine {

/// Wiring keys: "clips" (the clip names), "clip" (the clip playing from the start, "" none;
/// from then on the clip asked for last, so that `print` shows it).
class Animation : public Component {
 public:
  /// Default length of a cross-fade, in seconds.
  static constexpr float kDefaultFade = 0.3f;

  std::vector<std::string> clips;
  /// Set by the scene; changed only by this component's own calls afterwards.
  std::string clip;

  /// Fades `name` in over `fadeSeconds` of scaled time and the other clips of the layer out;
  /// they stop once the fade ends. Asking for the clip that is already the current one lets
  /// it (and any fade towards it) go on unchanged. An unknown name is an error line, once per
  /// name, and changes nothing.
  void crossFade(std::string_view name, float fadeSeconds = kDefaultFade);
  /// Plays `name` at full weight at once and stops every other clip.
  void play(std::string_view name);
  /// Stops every clip.
  void stopAll();

  bool hasClip(std::string_view name) const;
  /// The clip asked for last (the one fading in or at full weight), "" when none.
  const std::string& currentClip() const { return clip; }
  /// 0 when a fade has just begun, 1 once it has ended (or when nothing is fading).
  float blendProgress() const;
  /// Weight of a clip, 0 to 1; 0 for a stopped or unknown clip.
  float weight(std::string_view name) const;
  /// Whether a clip is playing (fading in, at full weight, or still fading out).
  bool isPlaying(std::string_view name) const;
  /// Seconds of scaled time since `name` began playing; 0 when it is stopped.
  float clipTime(std::string_view name) const;

  void onCreate() override;
  void onFrame() override;

  /// Advances fades and clip times by `seconds` (the frame step calls it with scaled time).
  void advance(float seconds);

 private:
  struct ClipState {
    float weight = 0;
    float fadeFrom = 0;  // weight when the current fade began
    float time = 0;
    bool playing = false;
  };
  bool known(std::string_view name);

  std::map<std::string, ClipState, std::less<>> state_;
  float fadeLength_ = 0;
  float fadeElapsed_ = 0;
  std::set<std::string, std::less<>> reportedUnknown_;
};

/// Wiring keys: "parameters" (the boolean parameter names), "states" (state names; the first
/// is the entry state), "transitions" (texts "From -> To when param", "From -> To when
/// !param"; "Any" as From stands for every state).
class Animator : public Component {
 public:
  std::vector<std::string> parameters;
  std::vector<std::string> states;
  std::vector<std::string> transitions;

  /// Sets a boolean parameter; an undeclared one is an error line, once per name.
  void setBool(std::string_view name, bool value);
  /// The parameter's value; false (and an error line, once) for an undeclared one.
  bool getBool(std::string_view name) const;
  bool hasParameter(std::string_view name) const;
  /// The state the machine is in; "" when it declares no states.
  const std::string& currentState() const { return state_; }

  void onCreate() override;
  void onFrame() override;
  /// Follows the first transition whose condition holds, at most one a call.
  void evaluate();

 private:
  struct Transition {
    std::string from;
    std::string to;
    std::string parameter;
    bool expected = true;
  };
  std::optional<Transition> parseTransition(const std::string& text, std::string& error) const;
  void reportUnknown(std::string_view name) const;

  std::map<std::string, bool, std::less<>> values_;
  std::vector<Transition> parsed_;
  std::string state_;
  mutable std::set<std::string, std::less<>> reportedUnknown_;
};

}  // namespace engine
