// Scenario verbs that check what can be heard:
//
//   expect sound /Horse audio/walk.wav   the source is audible with that clip (main or one-shot)
//   expect silent /Horse                 nothing of the source can be heard
//   expect no-sound                      nothing of any source of the scene can be heard

#include <string>

#include "platform/audio/audio.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/engine/engine.h"
#include "platform/frontend/headless/scenario.h"

namespace engine {

namespace {

// Reads args[0] without a size check, so a verb using it needs minArgs of at least 1. Only the
// path's form is tested; the object is looked up when the verb runs.
std::string checkPath(std::span<const std::string> args) {
  return !args[0].empty() && args[0].front() == '/' ? "" : "an object path starts with '/'";
}

// What the source plays, for failure messages: "audio/walk.wav (since 1.5 s) + audio/kick.wav".
std::string describe(const AudioSource& s) {
  std::string out;
  // The main clip comes first, then the one-shots, joined by " + ". std::to_string prints six
  // decimals, so a start at 1.5 reads "(since 1.500000 s)".
  if (s.isPlaying())
    out = s.playingClip().path + " (since " + std::to_string(s.startedAt()) + " s)";
  for (const AudioSource::OneShot& shot : s.oneShots())
    out += (out.empty() ? "" : " + ") + shot.clip.path;
  if (out.empty()) out = "nothing playing";
  // Only the first reason that applies is added: a disabled source in a silenced group reads just
  // ", source disabled".
  if (!s.isActiveAndEnabled())
    out += ", source disabled";
  else if (s.silencedByGroup())
    out += ", silenced by its group \"" + s.group + "\"";
  else if (s.scene() && !isListening(*s.scene()))
    out += ", no enabled listener";
  return out;
}

// Sets `error` only when it returns nullptr; callers put that text after "found".
AudioSource* findSource(scenario::Runner& r, const std::string& path, std::string& error) {
  GameObject* o = r.findObject(path);
  if (!o) {
    error = "no object at " + path;
    return nullptr;
  }
  AudioSource* s = o->getComponent<AudioSource>();
  if (!s) error = "no AudioSource on " + path;
  return s;
}

}  // namespace

RC_SCENARIO_VERB({
    .name = "expect sound",
    .minArgs = 2,
    .maxArgs = 2,
    .usage = "expect sound PATH CLIP",
    .help = "the audio source at PATH plays CLIP",
    .check = checkPath,
    .run = [](scenario::Runner& r, std::span<const std::string> a) -> scenario::VerbResult {
      std::string what = "sound " + a[1] + " from " + a[0];
      std::string error;
      AudioSource* s = findSource(r, a[0], error);
      if (!s) return scenario::VerbResult::fail(what + ", found " + error);
      // Clips match by their exact path text, and either the main clip or a one-shot will do.
      bool playsIt = s->isPlaying() && s->playingClip().path == a[1];
      for (const AudioSource::OneShot& shot : s->oneShots())
        playsIt = playsIt || shot.clip.path == a[1];
      // Playing the clip is not enough: `isAudible` judges the source as a whole, and `describe`
      // then tells what plays and why it may go unheard.
      if (!playsIt || !isAudible(*s))
        return scenario::VerbResult::fail(what + ", found " + describe(*s));
      return scenario::VerbResult::ok();
    },
});

RC_SCENARIO_VERB({
    .name = "expect silent",
    .minArgs = 1,
    .maxArgs = 1,
    .usage = "expect silent PATH",
    .help = "the audio source at PATH plays nothing",
    .check = checkPath,
    .run = [](scenario::Runner& r, std::span<const std::string> a) -> scenario::VerbResult {
      std::string error;
      AudioSource* s = findSource(r, a[0], error);
      // A missing object or source fails rather than counting as silent, so a mistyped path can't
      // pass.
      if (!s) return scenario::VerbResult::fail(a[0] + " silent, found " + error);
      // Tests audibility, not playback: a source that is playing still passes if `isAudible` is
      // false.
      if (isAudible(*s)) return scenario::VerbResult::fail(a[0] + " silent, found " + describe(*s));
      return scenario::VerbResult::ok();
    },
});

RC_SCENARIO_VERB({
    .name = "expect no-sound",
    .minArgs = 0,
    .maxArgs = 0,
    .usage = "expect no-sound",
    .help = "no audio source of the scene can be heard",
    .check = {},
    .run = [](scenario::Runner& r, std::span<const std::string>) -> scenario::VerbResult {
      std::string heard;
      // Goes through the whole scene instead of stopping at the first hit, so the failure names
      // each audible source by path, separated by "; ".
      for (Component* c : r.engine().scene().components()) {
        auto* s = dynamic_cast<AudioSource*>(c);
        if (!s || !isAudible(*s)) continue;
        heard += (heard.empty() ? "" : "; ") + s->gameObject().path() + ": " + describe(*s);
      }
      if (!heard.empty()) return scenario::VerbResult::fail("no sound, found " + heard);
      return scenario::VerbResult::ok();
    },
});

}  // namespace engine
