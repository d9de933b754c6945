/*
 * Keeps the blend weights and times of named clips, and separately runs a state machine driven by
 * boolean parameters. In Animation, play and crossFade choose the current clip, advance moves
 * times and weights each frame, and the query methods read the result from the shared `state_`
 * map. In Animator, onCreate turns the transition texts into `parsed_`, setBool stores values, and
 * the state follows when evaluate runs in the frame step. Both check names against their declared
 * lists and log an unknown one once, so a call repeated each frame does not flood the log.
 */
#include "platform/anim/animation.h"

#include <algorithm>
#include <utility>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/engine/engine.h"

namespace engine {

namespace {

std::string listOf(const std::vector<std::string>& names) {
  if (names.empty()) return "none";
  std::string out;
  for (const std::string& n : names) {
    if (!out.empty()) out += ", ";
    out += n;
  }
  return out;
}

// The owner is tested first so that a component without an object still gets a readable error
// line.
std::string where(const Component& c) {
  return c.hasOwner() ? c.gameObject().path() : std::string("(no object)");
}

}  // namespace

// --- Animation -------------------------------------------------------------------------------

bool Animation::hasClip(std::string_view name) const {
  return std::find(clips.begin(), clips.end(), name) != clips.end();
}

// Play and crossFade ask this before touching any state, so an unknown name leaves the running
// clips and fade as they were.
bool Animation::known(std::string_view name) {
  if (hasClip(name)) return true;
  if (!reportedUnknown_.contains(name)) {
    reportedUnknown_.insert(std::string(name));
    engine().log().error("Animation on " + where(*this) + " has no clip \"" + std::string(name) +
                         "\" (clips: " + listOf(clips) + ")");
  }
  return false;
}

void Animation::onCreate() {
  // The field is emptied before play sets it again, so a start clip that is not in the list leaves
  // "" and not the name of a clip that is not playing.
  std::string start = std::exchange(clip, {});
  if (!start.empty()) play(start);
}

// Unlike crossFade, this restarts a clip that is already current, from time 0.
void Animation::play(std::string_view name) {
  if (!known(name)) return;
  for (auto& [n, s] : state_)
    if (n != name) s = {};
  ClipState& s = state_[std::string(name)];
  s = {.weight = 1, .fadeFrom = 1, .time = 0, .playing = true};
  clip = std::string(name);
  // A fade length of 0 means no fade is running; without this reset, advance would go on with the
  // old fade.
  fadeLength_ = 0;
  fadeElapsed_ = 0;
}

void Animation::stopAll() {
  state_.clear();
  clip.clear();
  fadeLength_ = 0;
  fadeElapsed_ = 0;
}

void Animation::crossFade(std::string_view name, float fadeSeconds) {
  if (!known(name)) return;
  // Callers may ask for the same clip every frame. Without this return each call would set the
  // elapsed time back to 0 and could keep the fade from ending.
  if (name == clip) return;  // already on its way in, or there
  if (fadeSeconds <= 0) {
    play(name);
    return;
  }
  ClipState& next = state_[std::string(name)];
  // A clip that is still fading out keeps its weight and time, so turning back halfway causes no
  // jump. If Walk has dropped to 0.6 and Idle has risen to 0.4, asking for Walk again takes it
  // from 0.6 to 1 while Idle goes from 0.4 to 0.
  if (!next.playing) next = {.weight = 0, .fadeFrom = 0, .time = 0, .playing = true};
  // Every clip starts the new fade from its present weight, so a fade can interrupt another one
  // smoothly.
  for (auto& [n, s] : state_)
    s.fadeFrom = s.weight;
  clip = std::string(name);
  fadeLength_ = fadeSeconds;
  fadeElapsed_ = 0;
}

float Animation::blendProgress() const {
  // This also guards the division below against a zero length.
  if (fadeLength_ <= 0) return 1;
  return std::min(fadeElapsed_ / fadeLength_, 1.0f);
}

float Animation::weight(std::string_view name) const {
  // Lookup uses find and not [], so asking about a clip adds no entry to the map.
  auto it = state_.find(name);
  return it == state_.end() || !it->second.playing ? 0 : it->second.weight;
}

bool Animation::isPlaying(std::string_view name) const {
  auto it = state_.find(name);
  return it != state_.end() && it->second.playing;
}

float Animation::clipTime(std::string_view name) const {
  auto it = state_.find(name);
  return it == state_.end() || !it->second.playing ? 0 : it->second.time;
}

void Animation::advance(float seconds) {
  // A paused game gives a step of 0, which changes nothing; a negative step cannot rewind a clip.
  if (seconds <= 0) return;
  // Clips on their way out keep running too. Time is not wrapped at a clip's end, so looping is up
  // to whoever reads clipTime.
  for (auto& [n, s] : state_)
    if (s.playing) s.time += seconds;
  if (fadeLength_ <= 0) return;
  // Capping at the fade length makes the progress exactly 1 on the last step, however long the
  // frame was.
  fadeElapsed_ = std::min(fadeElapsed_ + seconds, fadeLength_);
  float t = blendProgress();
  for (auto& [n, s] : state_) {
    if (!s.playing) continue;
    float target = n == clip ? 1.0f : 0.0f;
    // With a 0.3 second fade and a 0.15 second step, progress is 0.5: a clip coming in from 0
    // reaches 0.5 and one leaving from 1 falls to 0.5. Interpolating from `fadeFrom` and not from
    // the last weight keeps the change linear.
    s.weight = s.fadeFrom + (target - s.fadeFrom) * t;
  }
  if (t >= 1) {
    // The fade is over: the other clips of the layer stop.
    for (auto& [n, s] : state_)
      if (n != clip) s = {};
    fadeLength_ = 0;
    fadeElapsed_ = 0;
  }
}

void Animation::onFrame() {
  advance(engine().time().deltaTime());
}

// The quoted names are the wiring keys, so renaming one breaks scenes that use it.
RC_REGISTER_COMPONENT(Animation, [](auto& k) {
  k.field("clips", &Animation::clips);
  k.field("clip", &Animation::clip);
});

// --- Animator --------------------------------------------------------------------------------

bool Animator::hasParameter(std::string_view name) const {
  return std::find(parameters.begin(), parameters.end(), name) != parameters.end();
}

// Const because getBool is; the set of reported names is mutable for this reason.
void Animator::reportUnknown(std::string_view name) const {
  if (reportedUnknown_.contains(name)) return;
  reportedUnknown_.insert(std::string(name));
  engine().log().error("Animator on " + where(*this) + " has no parameter \"" + std::string(name) +
                       "\" (parameters: " + listOf(parameters) + ")");
}

// The state does not change until the next evaluate, so a value set to true and back to false
// before then triggers nothing.
void Animator::setBool(std::string_view name, bool value) {
  if (!hasParameter(name)) {
    reportUnknown(name);
    return;
  }
  values_[std::string(name)] = value;
}

bool Animator::getBool(std::string_view name) const {
  if (!hasParameter(name)) {
    reportUnknown(name);
    return false;
  }
  auto it = values_.find(name);
  // A declared parameter that has not been set reads as false.
  return it != values_.end() && it->second;
}

// `error` must be empty on entry, since any text in it counts as failure at the end.
std::optional<Animator::Transition> Animator::parseTransition(const std::string& text,
                                                              std::string& error) const {
  // "From -> To when param" or "From -> To when !param"
  auto trim = [](std::string_view s) {
    // Only spaces are trimmed, not tabs.
    while (!s.empty() && s.front() == ' ')
      s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
      s.remove_suffix(1);
    return std::string(s);
  };
  std::string_view all = text;
  size_t arrow = all.find("->");
  size_t when = all.find(" when ");
  if (arrow == std::string_view::npos || when == std::string_view::npos || when < arrow) {
    error = "expected \"From -> To when param\"";
    return std::nullopt;
  }
  Transition t;
  t.from = trim(all.substr(0, arrow));
  // In "Idle -> Walk when moving" the arrow is at 5 and " when " at 12, so this takes 5 characters
  // from 7, " Walk", and trims them. The condition starts at 18.
  t.to = trim(all.substr(arrow + 2, when - arrow - 2));
  std::string condition = trim(all.substr(when + 6));
  if (!condition.empty() && condition.front() == '!') {
    t.expected = false;
    condition = trim(std::string_view(condition).substr(1));
  }
  t.parameter = condition;
  auto isState = [this](const std::string& s) {
    return std::find(states.begin(), states.end(), s) != states.end();
  };
  // "Any" is accepted as a source only; as a target it has to be a declared state. An empty
  // condition ends up as an unknown parameter.
  if (t.from != "Any" && !isState(t.from)) {
    error = "unknown state \"" + t.from + "\"";
  } else if (!isState(t.to)) {
    error = "unknown state \"" + t.to + "\"";
  } else if (!hasParameter(t.parameter)) {
    error = "unknown parameter \"" + t.parameter + "\"";
  }
  if (!error.empty()) return std::nullopt;
  return t;
}

void Animator::onCreate() {
  // Parsed transitions are rebuilt from the texts, but values already set with setBool are kept.
  parsed_.clear();
  state_ = states.empty() ? std::string() : states.front();
  for (size_t i = 0; i < transitions.size(); ++i) {
    std::string error;
    if (auto t = parseTransition(transitions[i], error)) {
      parsed_.push_back(std::move(*t));
    } else {
      engine().log().error("Animator on " + where(*this) + ": transitions[" + std::to_string(i) +
                           "] \"" + transitions[i] + "\": " + error +
                           "; the transition is left out");
    }
  }
}

void Animator::evaluate() {
  // List order is priority: the first match wins, and a chain of transitions takes one call per
  // step.
  for (const Transition& t : parsed_) {
    if (t.from != "Any" && t.from != state_) continue;
    // Without this, an "Any" transition into the current state would match on each call and block
    // those listed after it.
    if (t.to == state_) continue;
    auto it = values_.find(t.parameter);
    // An unset parameter counts as false, so a "!param" transition can fire from the start.
    bool value = it != values_.end() && it->second;
    if (value == t.expected) {
      state_ = t.to;
      return;
    }
  }
}

void Animator::onFrame() {
  evaluate();
}

RC_REGISTER_COMPONENT(Animator, [](auto& k) {
  k.field("parameters", &Animator::parameters);
  k.field("states", &Animator::states);
  k.field("transitions", &Animator::transitions);
});

}  // namespace engine
