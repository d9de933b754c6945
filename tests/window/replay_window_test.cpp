// A game played in the window with real SDL events, recorded, replays headless to the same
// story byte for byte, also when the player has moved the bindings.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "platform/engine/engine.h"
#include "platform/frontend/headless/scenario.h"
#include "platform/frontend/sdl/sdl_input.h"
#include "platform/frontend/sdl/sdl_window.h"
#include "platform/preferences/player_preferences.h"
#include "platform/replay/input_recorder.h"
#include "platform/ui/pointer.h"
#include "tests/support/replay_yard.h"
#include "tests/window/virtual_display.h"

namespace {

// Everything not set here stays zero, including the key's repeat count, so a press reads as a
// first press and not as auto-repeat.
SDL_Event key(Uint32 type, SDL_Scancode code) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.scancode = code;
  return e;
}

// Fills the button member of the event union, so `type` has to be a button press or release; a
// motion event keeps its position elsewhere.
SDL_Event mouse(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = x;
  e.button.y = y;
  return e;
}

TEST(WindowReplay, AGamePlayedInTheWindowReplaysHeadlessToTheSameStory) {
  testsupport::VirtualDisplay display;
  std::string why;
  if (!display.start(why)) GTEST_SKIP() << "no virtual display, window tests skipped: " << why;
  // Has to come before the window opens, because SDL picks its video driver and display from the
  // environment at that point.
  display.useInThisProcess();
  auto window = engine::SdlWindow::open({.width = 400, .height = 300, .vsync = false}, why);
  ASSERT_TRUE(window) << why;

  engine::Engine game;
  testsupport::provideYard(game);
  // The player drives forward with I and turns with Q.
  game.system<engine::PlayerPreferences>().change([](engine::Preferences& p) {
    p.bindKey(engine::Action::Forward, "I");
    p.bindKey(engine::Action::TurnLeft, "Q");
  });
  std::ostringstream story;
  engine::scenario::Runner teller(game, story, 1.0 / 60);
  auto& recorder = game.system<engine::InputRecorder>();
  // Recording starts ahead of the scene load and the first event, so nothing the player does
  // precedes it.
  recorder.start("Yard");
  game.loadScene("Yard");
  engine::SdlInput input(game, *window, {});
  game.system<engine::UiPointers>().setScreen(window->drawableSize());

  // Before each frame, the events SDL delivered since the last one.
  std::vector<std::vector<SDL_Event>> between(40);
  between[2] = {key(SDL_KEYDOWN, SDL_SCANCODE_I)};
  // A tap that begins and ends between two frames: no step runs while Q is down, yet the replay
  // has to tell the same story.
  between[5] = {key(SDL_KEYDOWN, SDL_SCANCODE_Q), key(SDL_KEYUP, SDL_SCANCODE_Q)};
  between[6] = {key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT), key(SDL_KEYDOWN, SDL_SCANCODE_LEFT)};
  between[9] = {mouse(SDL_MOUSEBUTTONDOWN, 100, 100)};
  between[11] = {mouse(SDL_MOUSEBUTTONUP, 100, 100), key(SDL_KEYUP, SDL_SCANCODE_I)};
  between[12] = {key(SDL_KEYUP, SDL_SCANCODE_LEFT), key(SDL_KEYDOWN, SDL_SCANCODE_D)};
  // The last keys are let go here, which leaves frames 20 to 39 without new input.
  between[20] = {key(SDL_KEYUP, SDL_SCANCODE_LSHIFT), key(SDL_KEYUP, SDL_SCANCODE_D)};
  for (const auto& events : between) {
    for (const SDL_Event& e : events)
      input.handle(e);
    // Runs after the gap's events and before the step, so that what is recorded for a frame
    // includes the input that frame plays with.
    recorder.beforeFrame();
    game.step(1.0 / 60);
  }
  // Without these two checks, a run in which the input did nothing could still match its replay.
  ASSERT_NE(story.str().find("log honk"), std::string::npos) << story.str();
  ASSERT_NE(story.str().find("down:A"), std::string::npos) << story.str();

  // Starts at a failing value, so the check for 0 passes only if the replay sets it.
  int code = -1;
  std::string replayed = testsupport::replayInYard(recorder.text(), code);
  EXPECT_EQ(code, 0) << replayed;
  EXPECT_EQ(replayed, story.str()) << recorder.text();
}

}  // namespace
