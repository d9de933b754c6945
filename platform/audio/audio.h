#pragma once
// Sound sources and the scene's listener.
//
// An AudioSource plays one clip at a time (its main playback) and any number of one-shots
// on top. It keeps what it plays as plain state, so headless runs and tests can see what is
// playing, since when and how often it was started; the window front end mixes the same
// state. A disabled source, or one on an inactive object, is silent and stops its playback.
//
// A source may name a group: a top-level object of its scene (the level's "All Audio Sources")
// that silences it while the group is not active, wherever the source itself sits. A silenced
// source keeps playing as before, unheard (a mute, not a stop): it is heard again, loops and
// all, once the group is active again.
//
// The scene hears its sources through its AudioListener: with no enabled listener on an
// active object, nothing is audible, whatever the sources are doing.

#include <string>
#include <vector>

#include "platform/core/asset.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace engine {

/// Wiring keys: "clip", "pitch", "loop", "volume", "playOnEnable", "group".
class AudioSource : public Component {
 public:
  float pitch = 1;
  bool loop = false;
  /// 0 to 1.
  float volume = 1;
  /// Starts the clip from its beginning whenever the source becomes enabled on an active object.
  bool playOnEnable = false;
  /// The name of the top-level object of the scene whose deactivation silences this source;
  /// empty: no group. A name rather than a reference, so that a prefab (the truck, an animal)
  /// names the group of whichever scene it is used in.
  std::string group;

  /// The top-level object named `group` (the first, if several are), active or not; nullptr
  /// when there is no group or no such object.
  GameObject* groupObject() const;
  /// Whether the source's group silences it now: the group object is there and not active in
  /// the hierarchy. Nothing of a silenced source is heard; its playback state goes on.
  bool silencedByGroup() const;

  const AudioClip& clip() const { return clip_; }
  /// Sets the main clip. Changing it while another clip plays stops that playback; setting
  /// the clip that is already set leaves the playback alone.
  void setClip(AudioClip clip);

  /// Starts the main clip from its beginning (restarts it when playing). Does nothing for a
  /// disabled source or an empty clip.
  void play();
  /// Plays `clip` once on top of the main playback, at the current pitch and volume. Passes
  /// of a clip with a known length overlap; a clip of unknown length replaces its earlier pass.
  void playOneShot(const AudioClip& clip);
  /// Stops the main playback and every one-shot.
  void stop();

  /// Whether the main clip is playing. A clip that doesn't loop ends after its length (read
  /// from its WAV header; a clip of unknown length plays until stopped).
  bool isPlaying() const;
  /// The clip of the main playback, empty when nothing plays.
  const AudioClip& playingClip() const { return playingClip_; }
  /// Real (unscaled) seconds since the engine started, when the main playback last started.
  double startedAt() const { return startedAt_; }
  /// How many times the main playback was started (or restarted) from its beginning.
  int playCount() const { return playCount_; }

  struct OneShot {
    AudioClip clip;
    double startedAt = 0;
    float pitch = 1;
    double endsAt = 0;
  };
  /// One-shots playing now, oldest first; cleared by stop() and when the source goes silent.
  std::vector<OneShot> oneShots() const;

  void onEnable() override;
  void onDisable() override;

  static void declareFields(KindBuilder<AudioSource>& kind);

 private:
  double now() const;
  void pruneOneShots(double now);

  AudioClip clip_;
  AudioClip playingClip_;
  bool playing_ = false;
  double startedAt_ = 0;
  int playCount_ = 0;
  double endsAt_ = 0;
  std::vector<OneShot> oneShots_;
  bool reportedNoGroup_ = false;
};

/// The ears of the scene; no wiring keys of its own.
class AudioListener : public Component {};

/// Whether the scene has an enabled listener on an active object.
bool isListening(const Scene& scene);
/// Whether anything of the source can be heard: it plays (main clip or a one-shot), its group
/// (if any) does not silence it, and its scene is listening.
bool isAudible(const AudioSource& source);

}  // namespace engine
