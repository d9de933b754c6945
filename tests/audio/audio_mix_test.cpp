// Which playbacks the speakers get, how loud and how fast: the decisions the window's audio
// out follows, made on the engine's side.

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/audio_mix.h"
#include "platform/core/scene.h"
#include "platform/engine/engine.h"

namespace {

using engine::AudioClip;
using engine::AudioSource;
using engine::AudioVolumes;
using engine::Voice;

AudioClip clip(const char* path) {
  return AudioClip{path};
}

// Clips of unknown length (no such files, wherever the test runs): they play until stopped,
// so time never ends them here.
class AudioMix : public ::testing::Test {
 protected:
  void SetUp() override {
    auto scene = std::make_unique<engine::Scene>("Mix");
    truck = &scene->createObject({.name = "Truck"});
    engineNote = &truck->addComponent<AudioSource>();
    horse = &scene->createObject({.name = "Horse"});
    calls = &horse->addComponent<AudioSource>();
    listener = &scene->createObject({.name = "Camera"}).addComponent<engine::AudioListener>();
    game.runScene(std::move(scene));
  }
  std::vector<Voice> voices(AudioVolumes volumes = {}) {
    return engine::audibleVoices(game.scene(), volumes);
  }
  engine::Engine game;
  engine::GameObject* truck = nullptr;
  engine::GameObject* horse = nullptr;
  AudioSource* engineNote = nullptr;
  AudioSource* calls = nullptr;
  engine::AudioListener* listener = nullptr;
};

TEST_F(AudioMix, LoopsAndOverlappingOneShotsEachGetAVoiceAtTheirPitch) {
  engineNote->setClip(clip("audio/none/engine_loop.wav"));
  engineNote->loop = true;
  engineNote->pitch = 1.3f;
  engineNote->play();
  calls->pitch = 0.5f;
  calls->playOneShot(clip("audio/none/kick.wav"));
  calls->pitch = 1;
  calls->playOneShot(clip("audio/none/rear_up.wav"));

  std::vector<Voice> v = voices();
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0].clip.path, "audio/none/engine_loop.wav");
  EXPECT_TRUE(v[0].loop);
  EXPECT_FLOAT_EQ(v[0].pitch, 1.3f);
  EXPECT_EQ(v[1].clip.path, "audio/none/kick.wav");
  EXPECT_FALSE(v[1].loop);
  EXPECT_FLOAT_EQ(v[1].pitch, 0.5f);  // a one-shot keeps the pitch it started with
  EXPECT_EQ(v[2].clip.path, "audio/none/rear_up.wav");
  EXPECT_NE(v[1].id, v[2].id);
}

TEST_F(AudioMix, APlaybackKeepsItsVoiceUntilRestarted) {
  engineNote->setClip(clip("audio/none/engine_loop.wav"));
  engineNote->loop = true;
  engineNote->play();
  std::string first = voices().at(0).id;
  engineNote->pitch = 1.5f;  // the note bends: the same playback
  game.step(0.1);
  EXPECT_EQ(voices().at(0).id, first);
  engineNote->play();  // from the beginning: a new one
  EXPECT_NE(voices().at(0).id, first);

  calls->playOneShot(clip("audio/none/kick.wav"));
  std::string kick = voices().at(1).id;
  game.step(0.1);
  calls->playOneShot(clip("audio/none/kick.wav"));
  ASSERT_EQ(voices().size(), 2u);  // started again, it replaces its earlier pass
  EXPECT_NE(voices().at(1).id, kick);
}

TEST_F(AudioMix, NothingIsHeardWithoutAnEnabledListenerOrFromASilencedSource) {
  engineNote->setClip(clip("audio/none/engine_loop.wav"));
  engineNote->loop = true;
  engineNote->play();
  calls->playOneShot(clip("audio/none/kick.wav"));
  ASSERT_EQ(voices().size(), 2u);

  listener->setEnabled(false);
  EXPECT_TRUE(voices().empty());
  listener->setEnabled(true);
  listener->gameObject().setActive(false);
  EXPECT_TRUE(voices().empty());
  listener->gameObject().setActive(true);

  horse->setActive(false);  // the horse's one-shot stops with its object
  ASSERT_EQ(voices().size(), 1u);
  EXPECT_EQ(voices()[0].clip.path, "audio/none/engine_loop.wav");
  engineNote->pitch = 0;
  EXPECT_TRUE(voices().empty());
}

TEST_F(AudioMix, LoudnessIsTheSourcesTimesThePlayersVolumes) {
  engineNote->setClip(clip("audio/none/engine_loop.wav"));
  engineNote->loop = true;
  engineNote->volume = 0.5f;
  engineNote->play();
  calls->setClip(clip("audio/music/theme.wav"));
  calls->loop = true;
  calls->play();

  struct Case {
    AudioVolumes volumes;
    float effect, music;
  };
  const Case cases[] = {
      {{1, 1, 1}, 0.5f, 1},       {{0.5f, 1, 1}, 0.25f, 0.5f},
      {{1, 0.2f, 1}, 0.1f, 1},     // effects alone
      {{1, 1, 0.3f}, 0.5f, 0.3f},  // music alone
      {{2, 1, 1}, 0.5f, 1},        // volumes stop at 1
  };
  for (const Case& c : cases) {
    std::vector<Voice> v = voices(c.volumes);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_FLOAT_EQ(v[0].volume, c.effect) << c.volumes.master << " " << c.volumes.effects;
    EXPECT_FLOAT_EQ(v[1].volume, c.music) << c.volumes.master << " " << c.volumes.music;
  }
  // A volume at 0 leaves the voice out rather than keeping a channel busy with silence.
  std::vector<Voice> mutedMusic = voices({1, 1, 0});
  ASSERT_EQ(mutedMusic.size(), 1u);
  EXPECT_EQ(mutedMusic[0].clip.path, "audio/none/engine_loop.wav");
  EXPECT_TRUE(voices({0, 1, 1}).empty());
  engineNote->volume = std::numeric_limits<float>::quiet_NaN();  // no number: silence
  EXPECT_EQ(voices().size(), 1u);
}

}  // namespace
