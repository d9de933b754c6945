/*
 * Flattens a scene's audio sources into a list of voices, worked out afresh on each call. No state
 * is kept here between calls. Ids built from the source's address plus a play count or start time
 * let a caller match voices from one list to the next.
 */
#include "platform/audio/audio_mix.h"

#include <algorithm>
#include <cstdio>

#include "platform/audio/audio.h"
#include "platform/core/scene.h"

namespace engine {

namespace {

/// 0 to 1; a volume that is no number (a script's mistake) is silence.
float unit(float v) {
  return v > 0 ? std::min(v, 1.0f) : 0.0f;
}

/// A source's identity while it lives: its address, which no live source shares.
std::string sourceId(const AudioSource& source) {
  char text[32];
  std::snprintf(text, sizeof text, "%p", static_cast<const void*>(&source));
  return text;
}

}  // namespace

bool isMusic(const AudioClip& clip) {
  return clip.path.starts_with("audio/music/");
}

std::vector<Voice> audibleVoices(const Scene& scene, const AudioVolumes& volumes) {
  std::vector<Voice> voices;
  if (!isListening(scene)) return voices;
  auto add = [&](std::string id, const AudioClip& clip, float volume, float pitch, bool loop) {
    float kind = isMusic(clip) ? volumes.music : volumes.effects;
    // Each factor is clamped before multiplying, so a source volume of 2 with master 0.5 and kind
    // 1 gives 0.5, not 1.
    float heard = unit(volume) * unit(volumes.master) * unit(kind);
    // The negated test also drops a NaN pitch, which `pitch <= 0` would let through.
    if (heard <= 0 || !(pitch > 0)) return;
    voices.push_back(
        {.id = std::move(id), .clip = clip, .volume = heard, .pitch = pitch, .loop = loop});
  };
  for (Component* c : scene.components()) {
    auto* source = dynamic_cast<AudioSource*>(c);
    if (!source || !source->isActiveAndEnabled() || source->silencedByGroup()) continue;
    std::string id = sourceId(*source);
    if (source->isPlaying())
      add(id + " main " + std::to_string(source->playCount()), source->playingClip(),
          source->volume, source->pitch, source->loop);
    for (const AudioSource::OneShot& shot : source->oneShots()) {
      char started[32];
      std::snprintf(started, sizeof started, "%.6f", shot.startedAt);
      // A shot has its own pitch but takes the source's volume as it is now, and it never loops.
      add(id + " shot " + shot.clip.path + " " + started, shot.clip, source->volume, shot.pitch,
          false);
    }
  }
  return voices;
}

}  // namespace engine
