// The player's devices as the window receives them: keys feed the axes, Esc and a lost focus
// press the shown pause or resume button, the mouse and fingers press buttons on screen.
// Events are handed to the window's input as SDL delivers them, in a real window on a
// private Xvfb display.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/registry.h"
#include "platform/engine/engine.h"
#include "platform/frontend/sdl/sdl_input.h"
#include "platform/frontend/sdl/sdl_window.h"
#include "platform/input/input.h"
#include "platform/preferences/player_preferences.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/layout.h"
#include "tests/window/virtual_display.h"

namespace {

using engine::GameObject;
using engine::Key;

// Where the level's operations note that they ran. It points at the running fixture's list from
// SetUp to TearDown and is null otherwise, and pause() and resume() use it unchecked, so they may
// run only in between.
std::vector<std::string>* gPresses = nullptr;

/// The level's pause and resume: pausing hides the pause button and shows the panel with the
/// resume button, as the game's manager does.
class InputTestLevel : public engine::Component {
 public:
  // Both pointers are wired by the fixture before the scene runs.
  GameObject* pauseButton = nullptr;
  GameObject* panel = nullptr;
  // Besides noting the press it swaps which button is shown, and that decides what the next Esc or
  // lost focus can press.
  void pause() {
    gPresses->push_back("pause");
    pauseButton->setActive(false);
    panel->setActive(true);
  }
  void resume() {
    gPresses->push_back("resume");
    panel->setActive(false);
    pauseButton->setActive(true);
  }
};
// These names must match the ones given to the buttons and to PauseButtons in SetUp, because the
// operations are looked up by text.
RC_REGISTER_COMPONENT(InputTestLevel, [](auto& k) {
  k.operation("_pause", &InputTestLevel::pause);
  k.operation("_resume", &InputTestLevel::resume);
});

// Fills in only the scancode, which stands for the key's place on the keyboard, so the tests do
// not depend on a keyboard layout.
SDL_Event keyEvent(Uint32 type, SDL_Scancode code, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.scancode = code;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

class WindowInput : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!display_.start(why)) GTEST_SKIP() << "no virtual display, window tests skipped: " << why;
    // Has to come before the window opens, so that SDL connects to the private display.
    display_.useInThisProcess();
    window_ = engine::SdlWindow::open({.width = 400, .height = 300, .vsync = false}, why);
    ASSERT_TRUE(window_) << why;
    gPresses = &presses;

    // A 400 x 300 canvas: the pause button at (330..390, 10..70); the panel, hidden, holds
    // the resume button at (150..250, 120..180).
    auto scene = std::make_unique<engine::Scene>("Level");
    auto& level = scene->createObject({.name = "Level"}).addComponent<InputTestLevel>();
    GameObject& canvas = scene->createObject({.name = "Canvas"});
    // The reference size equals the window's, so one canvas unit is one pixel and the tests can
    // use the same numbers for layout and for clicks.
    canvas.addComponent<engine::Canvas>().referenceSize = {400, 300};
    level.pauseButton = &button(canvas, "Pause", {360, 40}, {60, 60}, level, "_pause");
    // Starts inactive, as while the game is being played; the resume button inside is hidden along
    // with it.
    level.panel = &canvas.addChild({.name = "Panel", .active = false});
    button(*level.panel, "Resume", {200, 150}, {100, 60}, level, "_resume");
    eng.runScene(std::move(scene));
    // Made last, since it is given both the engine and the open window.
    input_ = std::make_unique<engine::SdlInput>(
        eng, *window_,
        engine::PauseButtons{.pauseOperation = "_pause", .resumeOperation = "_resume"});
  }
  void TearDown() override {
    // The input was built on the window, so it is dropped before the window is closed.
    input_.reset();
    window_.reset();
    gPresses = nullptr;
  }

  // Adds a button whose click calls the named operation on the level.
  GameObject& button(GameObject& parent, const char* name, engine::Vec2 centre, engine::Vec2 size,
                     InputTestLevel& level, const char* operation) {
    GameObject& o = parent.addChild({.name = name});
    auto& r = o.addComponent<engine::UiRect>();
    // With this anchor the offset counts from the canvas's top left corner, so a button's centre
    // is also the point to click.
    r.anchor = {0, 0};
    r.offset = centre;
    r.size = size;
    o.addComponent<engine::Image>();
    o.addComponent<engine::Button>().onClick = {engine::Call{&level, operation, std::nullopt}};
    return o;
  }
  void send(SDL_Event e) { input_->handle(e); }
  // Presses and releases at one point. The same event is sent twice: only the type changes, and
  // the button and position stay as they were set.
  void click(int x, int y) {
    SDL_Event e{};
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    e.type = SDL_MOUSEBUTTONDOWN;
    send(e);
    e.type = SDL_MOUSEBUTTONUP;
    send(e);
  }
  engine::Input& input() { return eng.system<engine::Input>(); }

  testsupport::VirtualDisplay display_;
  std::unique_ptr<engine::SdlWindow> window_;
  engine::Engine eng;
  std::unique_ptr<engine::SdlInput> input_;
  std::vector<std::string> presses;
};

TEST_F(WindowInput, KeysFeedTheAxesAndTheTurnKeys) {
  struct Case {
    SDL_Scancode key;
    const char* axis;
    float value;
  };
  const Case cases[] = {
      {SDL_SCANCODE_W, "Vertical", 1},       {SDL_SCANCODE_S, "Vertical", -1},
      {SDL_SCANCODE_UP, "Vertical", 1},      {SDL_SCANCODE_DOWN, "Vertical", -1},
      {SDL_SCANCODE_LEFT, "Horizontal", -1}, {SDL_SCANCODE_RIGHT, "Horizontal", 1},
      {SDL_SCANCODE_LSHIFT, "run", 1},       {SDL_SCANCODE_RSHIFT, "run", 1},
  };
  // The axis is read right after each event with no frame stepped, so a key must act at once and
  // its release must bring the axis straight back to 0.
  for (const Case& c : cases) {
    send(keyEvent(SDL_KEYDOWN, c.key));
    EXPECT_FLOAT_EQ(input().axis(c.axis), c.value) << SDL_GetScancodeName(c.key);
    send(keyEvent(SDL_KEYUP, c.key));
    EXPECT_FLOAT_EQ(input().axis(c.axis), 0) << SDL_GetScancodeName(c.key);
  }
  send(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_A));
  EXPECT_TRUE(input().keyDown(Key::A));
  // Ends the frame of the first press. Without this step keyDown would still be true from that
  // press, and the check on the repeat would prove nothing.
  eng.step(1.0 / 60);
  send(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_A, /*repeat=*/true));
  EXPECT_FALSE(input().keyDown(Key::A)) << "a held key's repeats are not new presses";
}

TEST_F(WindowInput, EscPausesAndResumesThroughTheShownButtons) {
  // The first Esc finds the pause button shown and presses it, which brings up the panel; the
  // second one therefore finds the resume button.
  send(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE));
  send(keyEvent(SDL_KEYUP, SDL_SCANCODE_ESCAPE));
  send(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE));
  EXPECT_EQ(presses, (std::vector<std::string>{"pause", "resume"}));
}

TEST_F(WindowInput, LosingTheFocusPausesOnceAndLetsGoOfHeldKeys) {
  send(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_W));
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  send(focus);
  EXPECT_EQ(presses, (std::vector<std::string>{"pause"}));
  // No key-up for W was sent, so the axis can be back at 0 only because losing the focus let go of
  // the key.
  EXPECT_FLOAT_EQ(input().axis("Vertical"), 0);
  send(focus);  // paused already: no pause button is shown
  EXPECT_EQ(presses, (std::vector<std::string>{"pause"}));
}

TEST_F(WindowInput, TheMouseAndFingersPressTheButtonsUnderThem) {
  click(200, 150);  // where the resume button would be: the panel is hidden
  EXPECT_TRUE(presses.empty());
  click(360, 40);
  EXPECT_EQ(presses, (std::vector<std::string>{"pause"}));

  SDL_Event finger{};
  finger.tfinger.fingerId = 4;
  // SDL gives finger positions as fractions of the window, so the centre of the resume button,
  // (200, 150), becomes (0.5, 0.5).
  finger.tfinger.x = 200.0f / 400;
  finger.tfinger.y = 150.0f / 300;
  finger.type = SDL_FINGERDOWN;
  send(finger);
  finger.type = SDL_FINGERUP;
  send(finger);
  EXPECT_EQ(presses, (std::vector<std::string>{"pause", "resume"}));

  // SDL's mouse events made from a touch are left alone: the finger counts once.
  SDL_Event synthetic{};
  synthetic.type = SDL_MOUSEBUTTONDOWN;
  // This id marks a mouse event that SDL made from a touch. It is aimed at the pause button, which
  // is shown again after the resume, so acting on it would add a third press to the list.
  synthetic.button.which = SDL_TOUCH_MOUSEID;
  synthetic.button.button = SDL_BUTTON_LEFT;
  synthetic.button.x = 360;
  synthetic.button.y = 40;
  send(synthetic);
  synthetic.type = SDL_MOUSEBUTTONUP;
  send(synthetic);
  EXPECT_EQ(presses.size(), 2u);
}

TEST_F(WindowInput, F11SwitchesFullscreenAndKeepsItAsTheSetting) {
  auto& prefs = eng.system<engine::PlayerPreferences>();
  ASSERT_FALSE(window_->fullscreen());
  send(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_F11));
  EXPECT_TRUE(window_->fullscreen());
  // The switch must reach the stored preferences too, not just the window.
  EXPECT_TRUE(prefs.get().fullscreen);
  send(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_F11));
  EXPECT_FALSE(window_->fullscreen());
  EXPECT_FALSE(prefs.get().fullscreen);
}

TEST_F(WindowInput, KeysDoWhatTheBindingsSay) {
  auto& prefs = eng.system<engine::PlayerPreferences>();
  // W belongs to Forward by default. Binding it to TurnLeft must also take it away there, or one
  // key would drive and turn at once.
  prefs.change([](engine::Preferences& p) {
    p.bindKey(engine::Action::Forward, "I");
    p.bindKey(engine::Action::TurnLeft, "W");  // taken from forward
  });
  send(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_I));
  EXPECT_FLOAT_EQ(input().axis("Vertical"), 1);
  send(keyEvent(SDL_KEYUP, SDL_SCANCODE_I));
  send(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_W));
  EXPECT_FLOAT_EQ(input().axis("Vertical"), 0);
  // The action reaches the game as Key::A whatever key is bound to it, so code that reads the turn
  // keys needs no knowledge of the bindings.
  EXPECT_TRUE(input().keyDown(Key::A));
  send(keyEvent(SDL_KEYUP, SDL_SCANCODE_W));

  // Two keys of one action: it is held while either is.
  send(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_I));
  send(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_UP));
  send(keyEvent(SDL_KEYUP, SDL_SCANCODE_I));
  EXPECT_FLOAT_EQ(input().axis("Vertical"), 1);
  send(keyEvent(SDL_KEYUP, SDL_SCANCODE_UP));
  EXPECT_FLOAT_EQ(input().axis("Vertical"), 0);

  // The pause binding moves Esc's job too.
  prefs.change([](engine::Preferences& p) { p.bindKey(engine::Action::Pause, "P"); });
  // Esc is no longer bound to anything that pauses, so it must leave the shown button alone.
  send(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE));
  EXPECT_TRUE(presses.empty());
  send(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_P));
  EXPECT_EQ(presses, std::vector<std::string>{"pause"});
}

TEST_F(WindowInput, AnUnknownKeyNameIsReportedOnceAndLeftOut) {
  std::vector<std::string> reports;
  input_->setReport([&](const std::string& line) { reports.push_back(line); });
  auto& prefs = eng.system<engine::PlayerPreferences>();
  prefs.change([](engine::Preferences& p) {
    // An unknown name ahead of a good one: the bad entry must not stop the rest of the list from
    // working.
    p.binding(engine::Action::Run).keys = {"Left Shoe", "Right Shift"};
  });
  send(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_RSHIFT));
  EXPECT_FLOAT_EQ(input().axis("run"), 1);
  send(keyEvent(SDL_KEYUP, SDL_SCANCODE_RSHIFT));
  // Two key events were handled by now, yet the bad name is reported a single time.
  EXPECT_EQ(reports, std::vector<std::string>{"settings file : \"bindings\".\"run\": no key is "
                                              "named \"Left Shoe\"; left out"});
}

TEST_F(WindowInput, TheSettingsScreenTakesTheNextKeyOrButtonAsTheBinding) {
  auto& prefs = eng.system<engine::PlayerPreferences>();
  // The flag chooses what is waited for: false takes a key, true a gamepad button.
  prefs.waitFor(engine::PlayerPreferences::Waiting{engine::Action::Forward, false});
  send(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_K));
  EXPECT_FALSE(prefs.waiting());
  // The new key takes the first place, where W was, and the second key, Up, is kept.
  EXPECT_EQ(prefs.get().binding(engine::Action::Forward).keys,
            (std::vector<std::string>{"K", "Up"}));
  EXPECT_FLOAT_EQ(input().axis("Vertical"), 0) << "the key was taken, not played";
  // The key has to be released first; the press after it is an ordinary one and drives.
  send(keyEvent(SDL_KEYUP, SDL_SCANCODE_K));
  send(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_K));
  EXPECT_FLOAT_EQ(input().axis("Vertical"), 1);
  send(keyEvent(SDL_KEYUP, SDL_SCANCODE_K));

  // Esc stops waiting and keeps the binding; it doesn't pause.
  prefs.waitFor(engine::PlayerPreferences::Waiting{engine::Action::Back, false});
  // Esc is bound to pause here, so the waiting screen must get the key before the pause button
  // does.
  send(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE));
  EXPECT_FALSE(prefs.waiting());
  EXPECT_TRUE(presses.empty());
  EXPECT_EQ(prefs.get().binding(engine::Action::Back).keys,
            (std::vector<std::string>{"S", "Down"}));

  // Waiting for a gamepad button, keys are played as usual; the button is taken.
  prefs.waitFor(engine::PlayerPreferences::Waiting{engine::Action::Run, true});
  // The wait is for a button, so a key must neither end it nor be taken as the binding.
  send(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_UP));
  EXPECT_FLOAT_EQ(input().axis("Vertical"), 1);
  SDL_Event button{};
  button.type = SDL_CONTROLLERBUTTONDOWN;
  button.cbutton.button = SDL_CONTROLLER_BUTTON_X;
  send(button);
  EXPECT_FALSE(prefs.waiting());
  // The button is stored by its name as text, not by SDL's number.
  EXPECT_EQ(prefs.get().binding(engine::Action::Run).button, "x");
}

}  // namespace
