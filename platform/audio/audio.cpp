#include "platform/audio/audio.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>

#include "platform/assets/asset_file.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/scene_host.h"
#include "platform/engine/engine.h"

namespace engine {

namespace {

// Reads the length of a PCM WAV file from its header; nullopt for anything else, and for a
// file that is not a regular one inside `assets` (its reason in `why`).
std::optional<double> wavSeconds(const std::filesystem::path& file,
                                 const std::filesystem::path& assets, std::string& why) {
  std::optional<GameFile> in = GameFile::open(file, assets, kSoundFile, why);
  if (!in) return std::nullopt;
  uintmax_t at = 0;
  auto u32 = [&]() -> std::optional<uint32_t> {
    unsigned char b[4];
    if (in->readAt(at, reinterpret_cast<char*>(b), 4) != 4) return std::nullopt;
    at += 4;
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  };
  auto tag = [&]() -> std::string {
    char b[4];
    if (in->readAt(at, b, 4) != 4) return {};
    at += 4;
    return std::string(b, 4);
  };
  if (tag() != "RIFF" || !u32() || tag() != "WAVE") return std::nullopt;
  std::optional<uint32_t> byteRate;
  // Walk the chunks; a malformed size ends the walk rather than seeking anywhere.
  for (int guard = 0; guard < 64; ++guard) {
    std::string id = tag();
    std::optional<uint32_t> size = u32();
    if (id.empty() || !size) return std::nullopt;
    const uintmax_t next = at + *size + (*size & 1);
    if (id == "fmt ") {
      if (*size < 16) return std::nullopt;
      at += 8;  // format, channels, sample rate
      byteRate = u32();
      if (!byteRate) return std::nullopt;
    } else if (id == "data") {
      if (!byteRate || *byteRate == 0) return std::nullopt;
      return static_cast<double>(*size) / *byteRate;
    }
    if (next > in->size()) return std::nullopt;
    at = next;
  }
  return std::nullopt;
}

// Clip lengths, read once per file. A clip whose length can't be read (no file, not a WAV)
// plays until it is stopped.
class AudioClipLengths : public EngineSystem {
 public:
  explicit AudioClipLengths(Engine& engine) : engine_(engine) {}

  std::optional<double> seconds(const AudioClip& clip) {
    auto it = cache_.find(clip.path);
    if (it != cache_.end()) return it->second;
    const std::filesystem::path assets = engine_.environment().root / "assets";
    std::string why;
    std::optional<double> length = wavSeconds(assets / clip.path, assets, why);
    // A missing or unreadable clip still plays (the device may find it); a file that is no
    // sound file of the game's is said once.
    if (!why.empty() && why != "does not exist")
      engine_.log().error("AudioClip \"" + clip.path + "\": assets/" + clip.path + " " + why +
                          "; it plays until it is stopped");
    cache_.emplace(clip.path, length);
    return length;
  }

 private:
  Engine& engine_;
  std::map<std::string, std::optional<double>> cache_;
};

// Real seconds a clip lasts at `pitch`; infinity when it never ends by itself.
double playLength(Engine& engine, const AudioClip& clip, float pitch) {
  std::optional<double> length = engine.system<AudioClipLengths>().seconds(clip);
  if (!length || pitch <= 0) return std::numeric_limits<double>::infinity();
  return *length / pitch;
}

}  // namespace

double AudioSource::now() const {
  return engine().time().realtime();
}

void AudioSource::setClip(AudioClip clip) {
  if (clip == clip_) return;
  clip_ = std::move(clip);
  // The mixer can't swap the sound under a running playback.
  if (playing_) {
    playing_ = false;
    playingClip_ = {};
  }
}

void AudioSource::play() {
  if (!isActiveAndEnabled() || clip_.empty()) return;
  playing_ = true;
  playingClip_ = clip_;
  startedAt_ = now();
  ++playCount_;
  endsAt_ = startedAt_ + playLength(engine(), clip_, pitch);
}

void AudioSource::playOneShot(const AudioClip& clip) {
  if (!isActiveAndEnabled() || clip.empty()) return;
  double t = now();
  pruneOneShots(t);
  double length = playLength(engine(), clip, pitch);
  // A clip of unknown length started again replaces its earlier pass, so that such clips
  // can't pile up; a clip that ends by itself overlaps its earlier passes (two quick clicks
  // are two clicks).
  if (std::isinf(length))
    std::erase_if(oneShots_, [&clip](const OneShot& s) { return s.clip == clip; });
  oneShots_.push_back({clip, t, pitch, t + length});
}

void AudioSource::stop() {
  playing_ = false;
  playingClip_ = {};
  oneShots_.clear();
}

bool AudioSource::isPlaying() const {
  if (!playing_) return false;
  return loop || (hasOwner() && now() < endsAt_);
}

std::vector<AudioSource::OneShot> AudioSource::oneShots() const {
  std::vector<OneShot> out;
  if (!hasOwner()) return out;
  double t = now();
  for (const OneShot& s : oneShots_)
    if (t < s.endsAt) out.push_back(s);
  return out;
}

void AudioSource::pruneOneShots(double t) {
  std::erase_if(oneShots_, [t](const OneShot& s) { return t >= s.endsAt; });
}

GameObject* AudioSource::groupObject() const {
  if (group.empty() || !hasOwner()) return nullptr;
  const Scene* scene = gameObject().scene();
  if (!scene) return nullptr;
  for (const auto& root : scene->roots())
    if (root->name() == group) return root.get();
  return nullptr;
}

bool AudioSource::silencedByGroup() const {
  const GameObject* g = groupObject();
  return g && !g->activeInHierarchy();
}

void AudioSource::onEnable() {
  // A group that names nothing is a data mistake (a misspelt name would leave the source
  // playing through the silence it was meant to join): one error line per source.
  if (!group.empty() && !reportedNoGroup_ && !groupObject()) {
    reportedNoGroup_ = true;
    if (SceneHost* host = scene() ? scene()->host() : nullptr)
      host->log().error("AudioSource on " + gameObject().path() + ": group \"" + group +
                        "\" names no top-level object of the scene; the source is in no group");
  }
  if (playOnEnable) play();
}

void AudioSource::onDisable() {
  stop();
}

void AudioSource::declareFields(KindBuilder<AudioSource>& kind) {
  kind.field("clip", &AudioSource::clip_);
  kind.field("pitch", &AudioSource::pitch);
  kind.field("loop", &AudioSource::loop);
  kind.field("volume", &AudioSource::volume);
  kind.field("playOnEnable", &AudioSource::playOnEnable);
  kind.field("group", &AudioSource::group);
}

RC_REGISTER_COMPONENT(AudioSource, &AudioSource::declareFields);
RC_REGISTER_COMPONENT(AudioListener, [](auto&) {});

bool isListening(const Scene& scene) {
  for (Component* c : scene.components())
    if (auto* l = dynamic_cast<AudioListener*>(c); l && l->isActiveAndEnabled()) return true;
  return false;
}

bool isAudible(const AudioSource& source) {
  if (!source.isActiveAndEnabled() || source.silencedByGroup()) return false;
  if (!source.isPlaying() && source.oneShots().empty()) return false;
  const Scene* scene = source.scene();
  return scene && isListening(*scene);
}

}  // namespace engine
