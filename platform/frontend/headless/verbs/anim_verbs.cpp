// Scenario verbs that check what a character's animation is doing:
//
//   expect clip /Horse Walk            the Animation's current clip
//   expect parameter /Man walk true    a boolean parameter of the Animator
//   expect state /Man Walk             the Animator's current state

#include <sstream>
#include <string>
#include <type_traits>

#include "platform/anim/animation.h"
#include "platform/core/game_object.h"
#include "platform/frontend/headless/scenario.h"

namespace engine {

namespace {

// Registers three scenario expectations that compare what an Animation or an Animator reports with
// the words of a scenario line. Each verb's check judges the form of its arguments without
// touching the scene, and its run then resolves the path through findOn. That helper returns the
// component, or null together with a text naming the lookup that failed. The text is placed after
// ", found ", so each failure reads as what was wanted followed by what was there.
template <class T>
T* findOn(scenario::Runner& runner, const std::string& path, std::string& error) {
  GameObject* o = runner.findObject(path);
  if (!o) {
    error = "no object at " + path;
    return nullptr;
  }
  T* t = o->getComponent<T>();
  // The message knows two names: every T other than Animation is reported as "Animator", so a
  // third component type needs its own case here.
  if (!t)
    error = "no " + std::string(std::is_same_v<T, Animation> ? "Animation" : "Animator") + " on " +
            path;
  return t;
}

std::string checkPath(std::span<const std::string> args) {
  // args[0] is read without a size test, so a verb using this check needs a minArgs of at least 1.
  // The empty test must come first because front() is undefined on an empty string.
  return !args[0].empty() && args[0].front() == '/' ? "" : "an object path starts with '/'";
}

}  // namespace

RC_SCENARIO_VERB({
    .name = "expect clip",
    .minArgs = 2,
    .maxArgs = 2,
    .usage = "expect clip PATH CLIP",
    .help = "the animation at PATH plays CLIP",
    .check = checkPath,
    .run = [](scenario::Runner& r, std::span<const std::string> a) -> scenario::VerbResult {
      std::string error;
      Animation* anim = findOn<Animation>(r, a[0], error);
      if (!anim)
        return scenario::VerbResult::fail("clip " + a[1] + " on " + a[0] + ", found " + error);
      // The names must match exactly, including case. An empty current clip is shown as "none" so
      // that the message does not end in a blank.
      if (anim->currentClip() != a[1]) {
        std::ostringstream found;
        found << "clip " << a[1] << " on " << a[0] << ", found "
              << (anim->currentClip().empty() ? std::string("none") : anim->currentClip())
              << " (blend " << anim->blendProgress() << ")";
        return scenario::VerbResult::fail(found.str());
      }
      return scenario::VerbResult::ok();
    },
});

RC_SCENARIO_VERB({
    .name = "expect parameter",
    .minArgs = 3,
    .maxArgs = 3,
    .usage = "expect parameter PATH NAME true|false",
    .help = "a state machine's boolean parameter",
    .check = [](std::span<const std::string> a) -> std::string {
      if (std::string e = checkPath(a); !e.empty()) return e;
      // Accepting just these two spellings is what lets run treat every value other than "true" as
      // false.
      return a[2] == "true" || a[2] == "false" ? "" : "the value is true or false";
    },
    .run = [](scenario::Runner& r, std::span<const std::string> a) -> scenario::VerbResult {
      std::string what = "parameter " + a[1] + " = " + a[2] + " on " + a[0];
      std::string error;
      Animator* animator = findOn<Animator>(r, a[0], error);
      if (!animator) return scenario::VerbResult::fail(what + ", found " + error);
      // Asked before getBool, so that a misspelt parameter is reported as missing instead of being
      // compared as a value.
      if (!animator->hasParameter(a[1]))
        return scenario::VerbResult::fail(what + ", found no such parameter");
      bool found = animator->getBool(a[1]);
      // With "expect parameter /Man walk false", a[2] == "true" gives false. If the Animator holds
      // true the two differ, and the message is "parameter walk = false on /Man, found true".
      if (found != (a[2] == "true"))
        return scenario::VerbResult::fail(what + ", found " + (found ? "true" : "false"));
      return scenario::VerbResult::ok();
    },
});

RC_SCENARIO_VERB({
    .name = "expect state",
    .minArgs = 2,
    .maxArgs = 2,
    .usage = "expect state PATH STATE",
    .help = "a state machine's current state",
    .check = checkPath,
    .run = [](scenario::Runner& r, std::span<const std::string> a) -> scenario::VerbResult {
      std::string what = "state " + a[1] + " on " + a[0];
      std::string error;
      Animator* animator = findOn<Animator>(r, a[0], error);
      if (!animator) return scenario::VerbResult::fail(what + ", found " + error);
      if (animator->currentState() != a[1])
        return scenario::VerbResult::fail(what + ", found " + animator->currentState());
      return scenario::VerbResult::ok();
    },
});

}  // namespace engine
