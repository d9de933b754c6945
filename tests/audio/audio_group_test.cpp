// An audio source's group: the top-level object whose deactivation silences the source (the
// level's "All Audio Sources", which the time-up deactivates), wherever the source sits.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/audio_mix.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/engine/engine.h"
#include "platform/frontend/headless/scenario.h"

namespace {

using engine::AudioClip;
using engine::AudioSource;
using engine::Voice;

// Clips of unknown length (no such files): they play until stopped.
const AudioClip kEngineLoop{"audio/none/engine_loop.wav"};
const AudioClip kWalk{"audio/none/walk.wav"};
const AudioClip kKick{"audio/none/kick.wav"};

// The truck and a horse standing apart from the group object, as in the levels: the group
// holds no source, it only silences those that name it.
class AudioGroup : public ::testing::Test {
 protected:
  void SetUp() override {
    auto scene = std::make_unique<engine::Scene>("Group");
    sounds = &scene->createObject({.name = "All Audio Sources"});
    truck = &scene->createObject({.name = "Truck"});
    hum = &truck->addComponent<AudioSource>();
    hum->group = "All Audio Sources";
    hum->setClip(kEngineLoop);
    hum->loop = true;
    engine::GameObject& level = scene->createObject({.name = "Level"});
    horse = &level.addChild({.name = "Horse"});
    steps = &horse->addComponent<AudioSource>();
    steps->group = "All Audio Sources";
    steps->setClip(kWalk);
    steps->loop = true;
    menu = &scene->createObject({.name = "Menu"}).addComponent<AudioSource>();
    menu->setClip(AudioClip{"audio/none/click.wav"});
    menu->loop = true;
    scene->createObject({.name = "Camera"}).addComponent<engine::AudioListener>();
    game.runScene(std::move(scene));
    hum->play();
    steps->play();
    menu->play();
  }
  std::vector<std::string> heardClips() {
    std::vector<std::string> out;
    for (const Voice& v : engine::audibleVoices(game.scene(), {}))
      out.push_back(v.clip.path);
    return out;
  }

  engine::Engine game;
  engine::GameObject* sounds = nullptr;
  engine::GameObject* truck = nullptr;
  engine::GameObject* horse = nullptr;
  AudioSource* hum = nullptr;
  AudioSource* steps = nullptr;
  AudioSource* menu = nullptr;
};

TEST_F(AudioGroup, DeactivatingTheGroupSilencesItsSourcesAndNothingElse) {
  ASSERT_EQ(hum->groupObject(), sounds);
  ASSERT_EQ(heardClips(),
            (std::vector<std::string>{kEngineLoop.path, kWalk.path, "audio/none/click.wav"}));
  sounds->setActive(false);

  EXPECT_TRUE(hum->silencedByGroup());
  EXPECT_FALSE(engine::isAudible(*hum));
  EXPECT_FALSE(engine::isAudible(*steps));
  // A source without a group is not touched by it.
  EXPECT_FALSE(menu->silencedByGroup());
  EXPECT_TRUE(engine::isAudible(*menu));
  EXPECT_EQ(heardClips(), (std::vector<std::string>{"audio/none/click.wav"}));
  // Nothing disappears: the sources stay on their objects, enabled, where they were.
  EXPECT_TRUE(truck->activeInHierarchy());
  EXPECT_TRUE(horse->activeInHierarchy());
  EXPECT_EQ(horse->parent()->name(), "Level");
  EXPECT_TRUE(hum->isActiveAndEnabled());
}

TEST_F(AudioGroup, ASilencedSourceIsMutedNotStoppedAndSoundsAgainWithTheGroup) {
  std::string humVoice = engine::audibleVoices(game.scene(), {}).at(0).id;
  sounds->setActive(false);
  game.step(0.5);
  // The playback went on unheard: not stopped, not restarted.
  EXPECT_TRUE(hum->isPlaying());
  EXPECT_EQ(hum->playCount(), 1);
  EXPECT_EQ(hum->playingClip(), kEngineLoop);
  // What the walker does while silenced is kept, and heard later.
  steps->playOneShot(kKick);
  EXPECT_EQ(steps->oneShots().size(), 1u);
  EXPECT_FALSE(engine::isAudible(*steps));

  sounds->setActive(true);
  EXPECT_FALSE(hum->silencedByGroup());
  EXPECT_TRUE(engine::isAudible(*hum));
  EXPECT_TRUE(engine::isAudible(*steps));
  std::vector<Voice> voices = engine::audibleVoices(game.scene(), {});
  ASSERT_EQ(voices.size(), 4u);
  EXPECT_EQ(voices[0].id, humVoice);  // the same playback, heard again
  EXPECT_EQ(voices[2].clip, kKick);
}

TEST_F(AudioGroup, PlayingWhileSilencedIsUnheardAndTheGroupIsLookedUpWhenAsked) {
  // A source set playing anew while its group is off is still silent.
  sounds->setActive(false);
  hum->play();
  EXPECT_EQ(hum->playCount(), 2);
  EXPECT_FALSE(engine::isAudible(*hum));
  // The group is looked up when asked, so a source given a group at run time joins it now.
  menu->group = "All Audio Sources";
  EXPECT_FALSE(engine::isAudible(*menu));
  menu->group = "";
  EXPECT_TRUE(engine::isAudible(*menu));
}

TEST(AudioGroupName, NamesATopLevelObjectAndANameOfNothingIsOneErrorLineAndNoGroup) {
  engine::Engine game;
  engine::LogCapture log(game.log());
  auto scene = std::make_unique<engine::Scene>("Group");
  engine::GameObject& holder = scene->createObject({.name = "Holder"});
  holder.addChild({.name = "All Audio Sources"});  // not top-level: not a group
  engine::GameObject& truck = scene->createObject({.name = "Truck"});
  auto& hum = truck.addComponent<AudioSource>();
  hum.group = "All Audio Sources";
  hum.setClip(kEngineLoop);
  hum.loop = true;
  scene->createObject({.name = "Camera"}).addComponent<engine::AudioListener>();
  game.runScene(std::move(scene));
  hum.play();

  EXPECT_EQ(hum.groupObject(), nullptr);
  EXPECT_EQ(log.errors(),
            (std::vector<std::string>{"AudioSource on /Truck: group \"All Audio Sources\" names no "
                                      "top-level object of the scene; the source is in no group"}));
  holder.setActive(false);
  EXPECT_TRUE(engine::isAudible(hum));  // in no group, it plays on
  // Enabled again, it says nothing more.
  hum.setEnabled(false);
  hum.setEnabled(true);
  EXPECT_EQ(log.errors().size(), 1u);
}

TEST_F(AudioGroup, ScenarioVerbsSayWhatTheGroupSilences) {
  struct Case {
    bool groupActive;
    const char* line;
    int exit;
    const char* output;
  };
  const Case cases[] = {
      {true, "expect no-sound", 1, "no sound, found /Truck: audio/none/engine_loop.wav (since 0"},
      {false, "expect silent /Truck", 0, ""},
      {false, "expect sound /Level/Horse audio/none/walk.wav", 1,
       "silenced by its group \"All Audio Sources\""},
      // The menu's source has no group: it is what is still heard.
      {false, "expect no-sound", 1, "no sound, found /Menu: audio/none/click.wav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    sounds->setActive(c.groupActive);
    std::ostringstream out;
    engine::scenario::Runner runner(game, out, 1.0 / 60);
    EXPECT_EQ(runner.runText(std::string(c.line) + "\n", "group.scenario"), c.exit) << out.str();
    EXPECT_NE(out.str().find(c.output), std::string::npos) << out.str();
  }
  menu->setEnabled(false);
  sounds->setActive(false);
  std::ostringstream out;
  engine::scenario::Runner runner(game, out, 1.0 / 60);
  EXPECT_EQ(runner.runText("expect no-sound\n", "group.scenario"), 0) << out.str();
}

}  // namespace
