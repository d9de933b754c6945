// Sound out through SDL_mixer, on SDL's disk audio driver: the mix that would reach the
// speakers is written to a file, so the test hears what a player would.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/frontend/sdl/audio_out.h"
#include "tests/support/run_binary.h"

namespace {

using engine::AudioOut;
using engine::Voice;

Voice voice(const char* id, const char* clip, bool loop, float pitch = 1, float volume = 1) {
  return {
      .id = id, .clip = engine::AudioClip{clip}, .volume = volume, .pitch = pitch, .loop = loop};
}

class AudioOutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    output = dir.path() / "speakers.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    std::string error;
    out = AudioOut::open(
        std::filesystem::path(RC_SOURCE_DIR) / "assets",
        [this](const std::string& line) { reports.push_back(line); }, error);
    ASSERT_TRUE(out) << error;
  }
  void TearDown() override {
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
  }
  /// Closes the device and returns the 16-bit samples it was given.
  std::vector<int16_t> heard() {
    out.reset();
    std::ifstream in(output, std::ios::binary);
    std::vector<int16_t> samples;
    int16_t s;
    while (in.read(reinterpret_cast<char*>(&s), sizeof s))
      samples.push_back(s);
    return samples;
  }
  /// Waits (the device plays in real time) until `done` or a generous time is up.
  template <class F>
  bool waitFor(F done) {
    for (int i = 0; i < 400 && !done(); ++i)
      SDL_Delay(10);
    return done();
  }
  static int loudest(const std::vector<int16_t>& samples) {
    int most = 0;
    for (int16_t s : samples)
      most = std::max(most, std::abs(static_cast<int>(s)));
    return most;
  }

  testsupport::TempDir dir;
  std::filesystem::path output;
  std::unique_ptr<AudioOut> out;
  std::vector<std::string> reports;
};

TEST_F(AudioOutTest, AVoiceIsHeardAndNoVoicesAreSilence) {
  out->play({});
  SDL_Delay(150);
  out->play({voice("engine", "audio/engine_loop.wav", true, 1, 0.8f)});
  SDL_Delay(300);
  std::vector<int16_t> samples = heard();
  ASSERT_GT(samples.size(), 4000u);
  // The first stretch, before the voice, is silent; then the engine is heard.
  std::vector<int16_t> before(samples.begin(), samples.begin() + 2000);
  EXPECT_EQ(loudest(before), 0);
  EXPECT_GT(loudest(samples), 1000);
}

TEST_F(AudioOutTest, OneShotsOverlapEachOtherAndTheLoopAndEndAtTheirPitch) {
  std::vector<Voice> voices = {voice("engine", "audio/engine_loop.wav", true),
                               voice("slow kick", "audio/kick.wav", false, 0.5f),
                               voice("fast kick", "audio/kick.wav", false, 2.0f)};
  out->play(voices);
  EXPECT_EQ(out->sounding().size(), 3u);
  // The kick at double speed ends first (in about a fifth of a second), the other still plays.
  ASSERT_TRUE(waitFor([&] { return out->sounding().size() < 3; }));
  std::vector<Voice> left = out->sounding();
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[1].id, "slow kick");
  // The slow kick ends too; the loop goes on.
  ASSERT_TRUE(waitFor([&] { return out->sounding().size() < 2; }));
  ASSERT_EQ(out->sounding().size(), 1u);
  EXPECT_EQ(out->sounding()[0].id, "engine");

  // A voice keeps its channel while listed, bending to its new pitch and volume.
  voices[0].pitch = 1.4f;
  voices[0].volume = 0.3f;
  out->play(voices);
  ASSERT_EQ(out->sounding().size(), 1u);
  EXPECT_FLOAT_EQ(out->sounding()[0].pitch, 1.4f);
  EXPECT_FLOAT_EQ(out->sounding()[0].volume, 0.3f);
  // An ended one-shot still listed is not started again.
  out->play(voices);
  EXPECT_EQ(out->sounding().size(), 1u);
  // Left out of the list, a voice stops at once.
  out->play({});
  EXPECT_TRUE(out->sounding().empty());
}

TEST_F(AudioOutTest, AClipThatCantBeReadIsReportedOnceAndStaysSilent) {
  out->play({voice("a", "audio/missing.wav", false)});
  out->play({voice("b", "audio/missing.wav", false)});
  EXPECT_TRUE(out->sounding().empty());
  ASSERT_EQ(reports.size(), 1u);
  std::string file = (std::filesystem::path(RC_SOURCE_DIR) / "assets/audio/missing.wav").string();
  EXPECT_EQ(reports[0].rfind(file + ": can't play the sound (", 0), 0u) << reports[0];
}

TEST(AudioOut, WithoutADeviceItSaysSoInOneLine) {
  setenv("SDL_AUDIODRIVER", "none", 1);
  std::string error;
  auto out = AudioOut::open(RC_SOURCE_DIR, {}, error);
  unsetenv("SDL_AUDIODRIVER");
  EXPECT_FALSE(out);
  EXPECT_EQ(error.rfind("no audio device (", 0), 0u) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos);
}

}  // namespace
