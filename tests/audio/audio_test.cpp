// Audio sources' playback state and the scene's listener.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/scene.h"
#include "platform/engine/engine.h"

namespace {

using engine::AudioClip;
using engine::AudioListener;
using engine::AudioSource;

// A silent 8-bit mono PCM WAV of `seconds` at 1000 samples a second.
void writeWav(const std::filesystem::path& file, double seconds) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  // Writes the lowest byte first whatever the machine's own byte order, as RIFF requires: 1000
  // (0x3E8) goes out as E8 03 00 00.
  auto u32 = [&out](uint32_t v) {
    for (int i = 0; i < 4; ++i)
      out.put(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  auto u16 = [&out](uint16_t v) {
    out.put(static_cast<char>(v & 0xff));
    out.put(static_cast<char>(v >> 8));
  };
  // At one byte a sample this is also the size of the data in bytes: 0.5 s gives 500.
  uint32_t samples = static_cast<uint32_t>(seconds * 1000);
  out << "RIFF";
  // The RIFF size counts what follows this field: 4 bytes of "WAVE", 24 of the format chunk with
  // its header, and 8 of the data chunk's header make 36. With 500 samples it is 536, in a file of
  // 544 bytes.
  u32(36 + samples);
  out << "WAVEfmt ";
  u32(16);
  u16(1);     // PCM
  u16(1);     // mono
  u32(1000);  // sample rate
  u32(1000);  // byte rate
  // Bytes per sample frame, then bits per sample. These must agree with the byte rate above: 1000
  // frames of 1 byte.
  u16(1);
  u16(8);
  out << "data";
  u32(samples);
  // 8-bit WAV samples are unsigned, so silence is the midpoint 128; zeros would be a constant full
  // negative level.
  for (uint32_t i = 0; i < samples; ++i)
    out.put(static_cast<char>(128));
}

// Source and listener sit on separate objects, so a test can switch either one off alone. The raw
// pointers are borrowed from the scene, which the engine owns once it runs.
class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name keeps the folders of different tests apart when they run at the same time,
    // as TearDown deletes the whole folder.
    root = std::filesystem::temp_directory_path() /
           ("rc_audio_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    writeWav(root / "assets/audio/kick.wav", 0.5);
    // Set before any clip is given to a source: clip paths are looked up under assets/ of this
    // root.
    engine.environment().root = root;
    auto scene = std::make_unique<engine::Scene>("Audio");
    horse = &scene->createObject({.name = "Horse"});
    source = &horse->addComponent<AudioSource>();
    camera = &scene->createObject({.name = "Camera"});
    listener = &camera->addComponent<AudioListener>();
    engine.runScene(std::move(scene));
  }
  void TearDown() override { std::filesystem::remove_all(root); }
  // Advances game time by n steps of 0.1 s, so frames(3) is 0.3 s.
  void frames(int n) {
    for (int i = 0; i < n; ++i)
      engine.step(0.1);
  }

  std::filesystem::path root;
  // The member has the namespace's name, yet `engine::` still works below it: a name before `::`
  // is looked up only among namespaces, types and templates.
  engine::Engine engine;
  engine::GameObject* horse = nullptr;
  engine::GameObject* camera = nullptr;
  AudioSource* source = nullptr;
  AudioListener* listener = nullptr;
  const AudioClip walk{"audio/walk.wav"};  // no such file: length unknown
  const AudioClip kick{"audio/kick.wav"};  // 0.5 s
};

TEST_F(AudioTest, PlayRecordsWhenAndHowOftenThePlaybackStarted) {
  source->setClip(walk);
  source->loop = true;
  source->play();
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(source->playingClip(), walk);
  EXPECT_EQ(source->playCount(), 1);
  EXPECT_DOUBLE_EQ(source->startedAt(), 0);
  frames(3);
  source->play();  // a restart from the beginning
  EXPECT_EQ(source->playCount(), 2);
  // Three steps of 0.1 do not add up to exactly 0.3 in floating point, hence the tolerance.
  EXPECT_NEAR(source->startedAt(), 0.3, 1e-9);
  source->stop();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(source->playingClip().empty());
}

TEST_F(AudioTest, ChangingTheClipStopsThePlaybackButSettingTheSameOneDoesNot) {
  source->setClip(walk);
  source->play();
  source->setClip(walk);
  EXPECT_TRUE(source->isPlaying());
  source->setClip(kick);
  EXPECT_FALSE(source->isPlaying());
  // Only play() counts as a start; the two later setClip calls leave the count alone.
  EXPECT_EQ(source->playCount(), 1);
}

TEST_F(AudioTest, DisabledSourceIsSilentAndPlayOnEnableStartsItAgain) {
  source->setClip(walk);
  source->play();
  source->playOneShot(kick);
  source->setEnabled(false);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(source->oneShots().empty());
  // A disabled source ignores both calls rather than saving them for later.
  source->play();
  source->playOneShot(kick);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(source->oneShots().empty());

  source->setEnabled(true);  // playOnEnable off: stays silent
  EXPECT_FALSE(source->isPlaying());
  source->setEnabled(false);
  source->playOnEnable = true;
  source->setEnabled(true);
  EXPECT_TRUE(source->isPlaying());
  // The first play() and the start on enabling make 2; the play() made while disabled is not
  // counted.
  EXPECT_EQ(source->playCount(), 2);

  horse->setActive(false);  // an inactive object is silent too
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, ClipsOfKnownLengthEndUnlessTheyLoop) {
  struct Case {
    const char* name;
    bool loop;
    float pitch;
    // Pitch shortens the clip: 0.5 s at pitch 2 lasts 0.25 s, which is first passed at the third
    // step, 0.3 s.
    int framesUntilSilent;  // of 0.1 s; 0: still playing after 2 s
  };
  const Case cases[] = {
      {"plain", false, 1.0f, 5},
      {"faster", false, 2.0f, 3},
      {"looping", true, 1.0f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Needed between cases, since setting the same clip again would leave an earlier playback
    // running.
    source->stop();
    source->setClip(kick);
    source->loop = c.loop;
    source->pitch = c.pitch;
    source->play();
    int silentAfter = 0;
    // Ends at the first silent step or after 20 steps (2 s), leaving 0 when the source never fell
    // silent.
    for (int f = 1; f <= 20 && silentAfter == 0; ++f) {
      frames(1);
      if (!source->isPlaying()) silentAfter = f;
    }
    EXPECT_EQ(silentAfter, c.framesUntilSilent);
  }
}

TEST_F(AudioTest, OneShotsPlayOnTopAndEndByThemselves) {
  source->setClip(walk);
  source->loop = true;
  source->play();
  source->playOneShot(kick);
  frames(2);
  source->playOneShot(walk);
  ASSERT_EQ(source->oneShots().size(), 2u);
  EXPECT_EQ(source->oneShots()[0].clip, kick);
  frames(4);  // the kick (0.5 s) is over; the clip of unknown length goes on
  ASSERT_EQ(source->oneShots().size(), 1u);
  EXPECT_EQ(source->oneShots()[0].clip, walk);
  source->playOneShot(walk);  // replaces its own earlier pass instead of piling up
  EXPECT_EQ(source->oneShots().size(), 1u);
  EXPECT_TRUE(source->isPlaying());
  // stop() ends the one-shots along with the main clip.
  source->stop();
  EXPECT_TRUE(source->oneShots().empty());
}

TEST_F(AudioTest, QuickPassesOfAClipThatEndsOverlapAndEachEndsOnItsOwn) {
  source->playOneShot(kick);  // 0.5 s
  frames(2);
  source->playOneShot(kick);
  ASSERT_EQ(source->oneShots().size(), 2u);
  EXPECT_LT(source->oneShots()[0].startedAt, source->oneShots()[1].startedAt);
  // The passes started at 0 and 0.2 s, so they end at 0.5 and 0.7 s. The time is now 0.6 s, and
  // the two steps after it reach 0.8 s.
  frames(4);  // 0.6 s after the first: it is over, the second not yet
  EXPECT_EQ(source->oneShots().size(), 1u);
  frames(2);
  EXPECT_TRUE(source->oneShots().empty());
}

TEST_F(AudioTest, NothingIsAudibleWithoutAnEnabledListener) {
  source->setClip(walk);
  source->play();
  EXPECT_TRUE(engine::isAudible(*source));
  listener->setEnabled(false);
  EXPECT_FALSE(engine::isListening(engine.scene()));
  EXPECT_FALSE(engine::isAudible(*source));
  EXPECT_TRUE(source->isPlaying());  // the source itself goes on
  listener->setEnabled(true);
  camera->setActive(false);
  EXPECT_FALSE(engine::isAudible(*source));
  camera->setActive(true);
  EXPECT_TRUE(engine::isAudible(*source));
  // With the main clip stopped, a one-shot alone is enough to make the source audible.
  source->stop();
  source->playOneShot(kick);
  EXPECT_TRUE(engine::isAudible(*source));
}

}  // namespace

namespace {

// A clip that is no sound file of the game (a FIFO would block its reading, a device would
// never end) is one error line and plays until stopped, as a clip of unknown length does.
TEST_F(AudioTest, AClipThatIsNoFileOfTheGameIsOneLineAndPlaysUntilStopped) {
  struct Case {
    const char* name;
    void (*make)(const std::filesystem::path& at);
    const char* line;
  };
  const Case cases[] = {
      {"a FIFO", [](const std::filesystem::path& at) { ::mkfifo(at.c_str(), 0600); },
       "AudioClip \"audio/odd.wav\": assets/audio/odd.wav is not a regular file (a FIFO); it "
       "plays until it is stopped"},
      {"a link to /dev/zero",
       [](const std::filesystem::path& at) { std::filesystem::create_symlink("/dev/zero", at); },
       "AudioClip \"audio/odd.wav\": assets/audio/odd.wav leads outside assets/ (through a "
       "link); it plays until it is stopped"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new engine for each case gives it a log and a clock of its own.
    engine::Engine fresh;
    fresh.environment().root = root;
    // Both cases use the same path, and neither mkfifo nor create_symlink replaces an existing
    // entry. For a link, remove() deletes the link and not its target.
    std::filesystem::remove(root / "assets/audio/odd.wav");
    c.make(root / "assets/audio/odd.wav");
    auto scene = std::make_unique<engine::Scene>("Odd");
    auto& player = scene->createObject({.name = "Player"});
    auto& odd = player.addComponent<AudioSource>();
    player.addComponent<AudioListener>();
    fresh.runScene(std::move(scene));
    engine::LogCapture log(fresh.log());
    odd.setClip(AudioClip{"audio/odd.wav"});
    odd.play();
    // 3 s without looping: a clip of known short length would have ended by now.
    for (int f = 0; f < 30; ++f)
      fresh.step(0.1);
    EXPECT_TRUE(odd.isPlaying());
    // Comparing the whole list also proves that the line is not repeated over the 30 steps.
    EXPECT_EQ(log.errors(), std::vector<std::string>{c.line});
  }
}

}  // namespace
