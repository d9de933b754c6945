#include "platform/frontend/sdl/audio_out.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "platform/assets/asset_file.h"

#include "platform/frontend/sdl/library_noise.h"

namespace engine {

namespace {

constexpr int kRate = 44100;
constexpr int kSpeakers = 2;  // stereo, 16-bit: four bytes a frame
constexpr int kFrameBytes = 2 * kSpeakers;

// Runs on the mixer's thread: writes the channel's clip, read at its pitch, over the silent
// loop the channel plays. The channel's volume is applied by the mixer afterwards.
void resample(int /*channel*/, void* stream, int length, void* data) {
  auto& c = *static_cast<AudioOut::Channel*>(data);
  auto* out = static_cast<Sint16*>(stream);
  const int frames = length / kFrameBytes;
  const auto* in = reinterpret_cast<const Sint16*>(c.chunk->abuf);
  const auto clipFrames = static_cast<double>(c.chunk->alen / kFrameBytes);
  const double pitch = c.pitch.load(std::memory_order_relaxed);
  for (int i = 0; i < frames; ++i) {
    if (c.position >= clipFrames) {
      if (c.voice.loop && clipFrames > 0) {
        c.position = std::fmod(c.position, clipFrames);
      } else {
        std::memset(out + i * kSpeakers, 0, static_cast<size_t>(frames - i) * kFrameBytes);
        c.finished.store(true, std::memory_order_release);
        return;
      }
    }
    auto at = static_cast<long>(c.position);
    double share = c.position - static_cast<double>(at);
    long next = at + 1 < static_cast<long>(clipFrames) ? at + 1 : (c.voice.loop ? 0 : at);
    for (int s = 0; s < kSpeakers; ++s) {
      double a = in[at * kSpeakers + s], b = in[next * kSpeakers + s];
      out[i * kSpeakers + s] = static_cast<Sint16>(a + (b - a) * share);
    }
    c.position += pitch;
  }
}

int mixerVolume(float volume) {
  float v = volume > 0 ? std::min(volume, 1.0f) : 0.0f;  // NaN too is silence
  return static_cast<int>(std::lround(v * MIX_MAX_VOLUME));
}

/// The resampler reads at most this many clip frames for one it writes.
constexpr float kTopPitch = 16;

float playablePitch(float pitch) {
  return pitch > 0 ? std::min(pitch, kTopPitch) : 1.0f;
}

}  // namespace

std::unique_ptr<AudioOut> AudioOut::open(std::filesystem::path assets,
                                         std::function<void(const std::string&)> report,
                                         std::string& error) {
  keepLibraryNoiseOffTheTerminal();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("no audio device (") + SDL_GetError() + ")";
    return nullptr;
  }
  // The format is fixed (SDL converts for the device), so the resampler knows its samples.
  if (Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, kSpeakers, 1024, nullptr, 0) != 0) {
    error = std::string("no audio device (") + Mix_GetError() + ")";
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  Mix_AllocateChannels(kChannels);
  std::unique_ptr<AudioOut> out(new AudioOut(std::move(assets), std::move(report)));
  out->silentData_.assign(4096, 0);
  out->silent_ =
      Mix_QuickLoad_RAW(out->silentData_.data(), static_cast<Uint32>(out->silentData_.size()));
  return out;
}

AudioOut::AudioOut(std::filesystem::path assets, std::function<void(const std::string&)> report)
    : assets_(std::move(assets)), report_(std::move(report)) {}

AudioOut::~AudioOut() {
  Mix_HaltChannel(-1);
  Mix_CloseAudio();
  for (auto& [path, chunk] : chunks_)
    if (chunk) Mix_FreeChunk(chunk);
  if (silent_) Mix_FreeChunk(silent_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* AudioOut::chunk(const AudioClip& clip) {
  auto it = chunks_.find(clip.path);
  if (it != chunks_.end()) return it->second;
  std::filesystem::path file = assets_ / clip.path;
  // Opened as every file the game data names is, so a FIFO or a device never stalls the mixer.
  std::string bytes, why;
  Mix_Chunk* loaded = nullptr;
  if (!readGameFile(file, assets_, kSoundFile, bytes, why)) {
    if (report_) report_(file.string() + ": can't play the sound (" + why + ")");
  } else {
    loaded = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
    if (!loaded && report_)
      report_(file.string() + ": can't play the sound (" + Mix_GetError() + ")");
  }
  chunks_.emplace(clip.path, loaded);
  return loaded;
}

void AudioOut::start(int channel, const Voice& voice, Mix_Chunk* clip) {
  // The channel is halted here, so the mixer's thread doesn't touch its state.
  Channel& c = channels_[static_cast<size_t>(channel)];
  c.voice = voice;
  c.chunk = clip;
  c.position = 0;
  c.pitch.store(playablePitch(voice.pitch), std::memory_order_relaxed);
  c.finished.store(false, std::memory_order_relaxed);
  Mix_Volume(channel, mixerVolume(voice.volume));
  // Paused until the resampler is in place, so the channel's first pass is the clip's.
  if (Mix_PlayChannel(channel, silent_, -1) == -1) {
    c.voice = {};
    return;
  }
  Mix_Pause(channel);
  Mix_RegisterEffect(channel, resample, nullptr, &c);
  Mix_Resume(channel);
}

void AudioOut::free(int channel) {
  Mix_HaltChannel(channel);  // also removes the resampler, under the mixer's lock
  channels_[static_cast<size_t>(channel)].voice = {};
}

void AudioOut::play(const std::vector<Voice>& voices) {
  std::set<std::string> wanted;
  for (const Voice& v : voices)
    wanted.insert(v.id);
  std::map<std::string, int> held;
  for (int i = 0; i < kChannels; ++i) {
    Channel& c = channels_[static_cast<size_t>(i)];
    if (c.voice.id.empty()) continue;
    if (!wanted.contains(c.voice.id))
      free(i);
    else
      held[c.voice.id] = i;
  }
  for (const Voice& v : voices) {
    if (auto it = held.find(v.id); it != held.end()) {
      Channel& c = channels_[static_cast<size_t>(it->second)];
      c.voice.volume = v.volume;
      c.voice.pitch = v.pitch;
      c.pitch.store(playablePitch(v.pitch), std::memory_order_relaxed);
      Mix_Volume(it->second, mixerVolume(v.volume));
      continue;
    }
    Mix_Chunk* clip = chunk(v.clip);
    if (!clip || clip->alen < static_cast<Uint32>(kFrameBytes)) continue;
    for (int i = 0; i < kChannels; ++i) {
      if (!channels_[static_cast<size_t>(i)].voice.id.empty()) continue;
      start(i, v, clip);
      held[v.id] = i;
      break;
    }
    // With every channel busy the newest sound is dropped, as mixers do.
  }
}

void AudioOut::silence() {
  for (int i = 0; i < kChannels; ++i)
    if (!channels_[static_cast<size_t>(i)].voice.id.empty()) free(i);
}

std::vector<Voice> AudioOut::sounding() const {
  std::vector<Voice> out;
  for (const Channel& c : channels_)
    if (!c.voice.id.empty() && !c.finished.load(std::memory_order_acquire)) out.push_back(c.voice);
  return out;
}

}  // namespace engine
