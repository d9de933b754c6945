#pragma once
// Sound out through SDL_mixer. Each voice the engine says is audible (audio/audio_mix.h)
// gets a mixer channel of its own, so one-shots overlap each other and the loops under them;
// the mixer adds the channels up. A channel reads its clip through a resampler of its own, so
// a pitch that changes while the clip plays (the engine note) bends the sound without a
// restart. Voices that have gone stop their channels; a channel is only reused once free.

#include <array>
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_mix.h"

struct Mix_Chunk;

namespace engine {

class AudioOut {
 public:
  static constexpr int kChannels = 32;

  /// Opens the audio device; nullptr with `error` (one line) when there is none. Clips are
  /// read from `assets`; a clip that can't be read is told to `report` once and stays silent.
  static std::unique_ptr<AudioOut> open(std::filesystem::path assets,
                                        std::function<void(const std::string&)> report,
                                        std::string& error);
  ~AudioOut();
  AudioOut(const AudioOut&) = delete;
  AudioOut& operator=(const AudioOut&) = delete;

  /// Makes the mixer play exactly `voices`: starts the new ones, follows the volume and pitch
  /// of those playing, stops those no longer listed.
  void play(const std::vector<Voice>& voices);
  /// Stops everything.
  void silence();

  /// The voices holding a channel now, in channel order (a one-shot that has run out is gone).
  std::vector<Voice> sounding() const;

  /// A channel's state; shared with the mixer's thread.
  struct Channel {
    Voice voice;  // the main thread's: empty id when free
    Mix_Chunk* chunk = nullptr;
    double position = 0;  // in frames of the clip; the mixer thread's while playing
    std::atomic<float> pitch{1};
    std::atomic<bool> finished{false};
  };

 private:
  AudioOut(std::filesystem::path assets, std::function<void(const std::string&)> report);
  Mix_Chunk* chunk(const AudioClip& clip);
  void start(int channel, const Voice& voice, Mix_Chunk* clip);
  void free(int channel);

  std::filesystem::path assets_;
  std::function<void(const std::string&)> report_;
  std::map<std::string, Mix_Chunk*> chunks_;  // nullptr: could not be read
  std::vector<unsigned char> silentData_;
  Mix_Chunk* silent_ = nullptr;
  std::array<Channel, kChannels> channels_;
};

}  // namespace engine
