// A game recorded as it is played replays headless to the same story, frame for frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_launcher.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/engine/engine.h"
#include "platform/frontend/headless/scenario.h"
#include "platform/input/input.h"
#include "platform/replay/input_recorder.h"
#include "platform/replay/save_replay.h"
#include "platform/ui/button.h"
#include "platform/ui/shown_button.h"
#include "platform/ui/text.h"
#include "tests/support/replay_yard.h"
#include "tests/support/run_binary.h"

namespace {

using engine::InputSource;
using engine::Key;

/// What the player does between two frames.
using Moment = std::function<void(engine::Engine&)>;

/// Plays the yard with `moments[i]` done before frame i + 1 (and nothing after them for
/// `trailing` frames), recording it; returns the story the game told and sets the recording.
/// The yard is there from the second moment on (the first frame loads it).
std::string playYard(const std::vector<Moment>& moments, int trailing, std::string& recording) {
  engine::Engine game;
  testsupport::provideYard(game);
  game.settings().setInt("Coins", 42);
  game.settings().setInt("Best Time", 7);  // a key that needs quoting
  std::ostringstream story;
  engine::scenario::Runner teller(game, story, 1.0 / 60);  // only to tell the story
  auto& recorder = game.system<engine::InputRecorder>();
  recorder.start("Yard");
  game.loadScene("Yard");
  for (size_t i = 0; i < moments.size() + static_cast<size_t>(trailing); ++i) {
    if (i < moments.size() && moments[i]) moments[i](game);
    recorder.beforeFrame();
    game.step(1.0 / 60);
  }
  recording = recorder.text();
  return story.str();
}

engine::Input& input(engine::Engine& g) {
  return g.system<engine::Input>();
}

TEST(Replay, EveryKindOfInputReplaysToTheSameStory) {
  std::vector<Moment> moments = {
      {},
      [](auto& g) { input(g).pressKey(Key::Up); },  // held across frames
      {},
      [](auto& g) {  // a tap within one frame: down for that frame, never held
        input(g).pressKey(Key::A);
        input(g).releaseKey(Key::A);
      },
      [](auto& g) { input(g).setAxis(InputSource::Gamepad, "Horizontal", 0.3f); },
      [](auto& g) {  // the stick pushed further than the keys
        input(g).setAxis(InputSource::Gamepad, "Vertical", -0.7f);
        input(g).setAxis(InputSource::Joystick, "Horizontal", -0.55f);
      },
      [](auto& g) {
        input(g).releaseKey(Key::Up);
        input(g).pressKey(Key::D);
      },
      [](auto& g) {  // let go and pressed again before the next frame
        input(g).releaseKey(Key::D);
        input(g).pressKey(Key::D);
        engine::shownButton(g.scene(), "honk")->click();
      },
      [](auto& g) {
        input(g).clearSource(InputSource::Gamepad);
        input(g).clearSource(InputSource::Joystick);
        input(g).pressKey(Key::Shift);
      },
      [](auto& g) { input(g).releaseKey(Key::D); },
  };
  std::string recording;
  std::string played = playYard(moments, 30, recording);
  int code = -1;
  std::string replayed = testsupport::replayInYard(recording, code);
  EXPECT_EQ(code, 0) << replayed;
  EXPECT_EQ(replayed, played) << recording;

  // The recording starts from the stored settings and reads as the runner's verbs.
  EXPECT_NE(recording.find("set \"Best Time\" 7\nset Coins 42\nload Yard\n"), std::string::npos)
      << recording;
  EXPECT_NE(recording.find("hold A\nrelease A\n"), std::string::npos) << recording;
  EXPECT_NE(recording.find("release D\nhold D\n"), std::string::npos) << recording;
  EXPECT_NE(recording.find("press /Canvas/Horn\n"), std::string::npos) << recording;
  EXPECT_NE(recording.find("axis Horizontal -0.55\n"), std::string::npos) << recording;
  EXPECT_TRUE(recording.ends_with("release D\nframes 31\n")) << recording;
}

TEST(Replay, AButtonThatDoesNothingIsNotRecorded) {
  std::vector<Moment> moments = {
      {},  // the yard loads
      [](auto& g) {
        auto* horn = engine::shownButton(g.scene(), "honk");
        horn->interactable = false;
        horn->click();
      },
  };
  std::string recording;
  playYard(moments, 1, recording);
  EXPECT_EQ(recording.find("press"), std::string::npos) << recording;
}

TEST(Replay, SavingWritesTheWholeRecordingOrNamesWhatFailed) {
  testsupport::TempDir dir;
  engine::Engine game;
  testsupport::provideYard(game);
  auto& recorder = game.system<engine::InputRecorder>();
  recorder.start("Yard");
  game.loadScene("Yard");
  for (int i = 0; i < 3; ++i) {
    recorder.beforeFrame();
    game.step(1.0 / 60);
  }
  std::filesystem::path file = dir.path() / "replays" / "deep" / "yard.scenario";
  EXPECT_EQ(recorder.save(file), "");
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), recorder.text());
  EXPECT_TRUE(text.str().ends_with("load Yard\nframes 2\n")) << text.str();

  std::filesystem::path blocked = dir.write("file", "x") / "yard.scenario";
  std::string problem = recorder.save(blocked);
  EXPECT_EQ(problem.rfind(blocked.string() + ": ", 0), 0u) << problem;
}

TEST(Replay, ThePanelsSaveReplayButtonWritesTheGameSoFarIntoTheReplaysFolder) {
  testsupport::TempDir dir;
  engine::Engine game;
  testsupport::provideYard(game);
  engine::LogCapture log(game.log());
  auto& recorder = game.system<engine::InputRecorder>();
  game.loadScene("Yard");
  game.step(1.0 / 60);
  engine::GameObject& panel = game.scene().createObject({.name = "Panel"});
  engine::GameObject& save = panel.addChild({.name = "SaveReplay"});
  save.addComponent<engine::Button>();
  save.addChild({.name = "Label"}).addComponent<engine::Text>();
  save.addComponent<engine::SaveReplay>();
  game.step(1.0 / 60);
  auto label = [&] { return save.find("Label")->getComponent<engine::Text>()->text; };
  EXPECT_EQ(label(), "Save replay");

  // Nothing recorded (a headless run): it says so.
  ASSERT_TRUE(engine::shownButton(game.scene(), "saveReplay")->click());
  EXPECT_EQ(label(), "No replay");
  EXPECT_TRUE(log.contains("Save replay: this game is not being recorded"));

  recorder.folder = dir.path() / "replays";
  recorder.start("Yard");
  recorder.beforeFrame();
  game.step(1.0 / 60);
  for (int press = 0; press < 2; ++press)
    ASSERT_TRUE(engine::shownButton(game.scene(), "saveReplay")->click());
  EXPECT_EQ(label(), "Replay saved");
  std::vector<std::filesystem::path> saved;
  for (const auto& e : std::filesystem::directory_iterator(recorder.folder))
    saved.push_back(e.path());
  std::sort(saved.begin(), saved.end());
  ASSERT_EQ(saved.size(), 2u) << "a second save in the same second gets a name of its own";
  EXPECT_TRUE(saved[0].filename().string().starts_with("Yard-")) << saved[0];
  EXPECT_EQ(saved[0].extension(), ".scenario");
  std::ifstream in(saved[0]);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), recorder.text());
  EXPECT_TRUE(log.contains("replay saved to " + saved[0].string()) ||
              log.contains("replay saved to " + saved[1].string()));

  // A folder that can't be made: the button says so, the log names the file.
  recorder.folder = dir.write("blocked", "x") / "replays";
  ASSERT_TRUE(engine::shownButton(game.scene(), "saveReplay")->click());
  EXPECT_EQ(label(), "Not saved");
  ASSERT_FALSE(log.errors().empty());
  EXPECT_EQ(log.errors().back().rfind("Save replay: " + recorder.folder.string(), 0), 0u)
      << log.errors().back();
}

// The real game: a short drive in the horse level, paused and resumed on the way, recorded as
// the window records it, then replayed by the game's binary, 100 times over.
TEST(Replay, ARecordedLevelReplaysHeadlessToTheSameStoryEveryTime) {
  app::GameLauncher launcher({.root = RC_SOURCE_DIR,
                              .dataDir = std::nullopt,
                              .sceneDirs = {},
                              .startScene = "Gameplay",
                              .logFile = std::nullopt,
                              .logToStderr = false,
                              .headless = true});
  std::string problem;
  engine::Engine* game = launcher.launch(problem);
  ASSERT_TRUE(game) << problem;
  for (const char* key : {"MHorse", "HUnlockLevels", "HLevel", "FireBase"})
    game->settings().setInt(key, 1);
  std::ostringstream story;
  {
    engine::scenario::Runner teller(*game, story, 1.0 / 60);
    auto& recorder = game->system<engine::InputRecorder>();
    recorder.start("Gameplay");
    game->loadScene("Gameplay");
    auto& in = game->system<engine::Input>();
    for (int frame = 1; frame <= 150; ++frame) {
      if (frame == 5) in.setAxis(InputSource::Gamepad, "Vertical", 1);
      if (frame == 40) in.pressKey(Key::Right);
      if (frame == 60) in.releaseKey(Key::Right);
      if (frame == 80) engine::shownButton(game->scene(), "_pause")->click();
      if (frame == 100) engine::shownButton(game->scene(), "_resume")->click();
      if (frame == 130) in.setAxis(InputSource::Gamepad, "Vertical", 0);
      recorder.beforeFrame();
      game->step(1.0 / 60);
    }
    // Where the truck ended up is part of the story, so a drive that went differently shows.
    const std::string whereTheTruckIs = "print /HorseMode/Truck\n";
    ASSERT_EQ(teller.runText(whereTheTruckIs, "where.scenario"), 0) << story.str();
    ASSERT_EQ(story.str().find("position=(0, 0, 10)"), std::string::npos) << story.str();
    testsupport::TempDir dir;
    std::filesystem::path file = dir.write("drive.scenario", recorder.text() + whereTheTruckIs);

    // The game told the same story while it was played as its replay tells it (which also
    // prints the analytics events).
    testsupport::ProcessResult first = testsupport::runGame({"--headless", "--scenario", file});
    ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
    std::string told;
    std::istringstream lines(first.out);
    for (std::string line; std::getline(lines, line);)
      if (!line.starts_with("event ")) told += line + '\n';
    EXPECT_EQ(told, story.str());
    EXPECT_NE(first.out.find("event level_started"), std::string::npos) << first.out;
    EXPECT_NE(recorder.text().find("press /Canvas/"), std::string::npos) << recorder.text();

    for (int run = 2; run <= 100; ++run) {
      testsupport::ProcessResult again = testsupport::runGame({"--headless", "--scenario", file});
      ASSERT_EQ(again.out, first.out) << "run " << run;
      ASSERT_EQ(again.exitCode, 0) << "run " << run;
    }
  }
}

}  // namespace
