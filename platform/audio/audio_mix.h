#pragma once
// What the speakers should be playing now: every playback of the scene that can be heard, at
// the loudness and pitch it is heard with. The window's audio out starts, follows and stops
// its mixer channels from this list, so the decisions (which clips, how loud, the listener
// rule) are made here, where headless tests can see them.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/asset.h"

namespace engine {

class Scene;

/// The player's volume settings, each 0 to 1. Music is every clip under "audio/music/"; every
/// other clip is an effect.
struct AudioVolumes {
  float master = 1;
  float effects = 1;
  float music = 1;
};

bool isMusic(const AudioClip& clip);

struct Voice {
  /// Names one playback for as long as it runs: a source's main clip restarted, or the same
  /// one-shot started again, is a new voice.
  std::string id;
  AudioClip clip;
  /// 0 to 1: the source's volume times the player's.
  float volume = 1;
  /// Playback speed (1: as recorded); above 0.
  float pitch = 1;
  bool loop = false;
};

/// Every audible playback of `scene`, in the order of its sources, main clip before one-shots.
/// Nothing when the scene has no enabled listener on an active object. Silent voices (volume
/// 0 or pitch 0 or below) and the sources their group silences are left out.
std::vector<Voice> audibleVoices(const Scene& scene, const AudioVolumes& volumes);

}  // namespace engine
