/*
 * Turns SDL events into the engine's key presses, gamepad axes and UI pointers. `handle` first
 * brings the binding tables up to date, then offers the event to a rebinding the player is waiting
 * on, and only then dispatches it. Keyboard keys are looked up in `keys_`, while `downBy_` records
 * which physical keys hold each engine key down. Gamepad movement is instead read afresh from the
 * open pads and written as axes. Pausing clicks the game's own on-screen buttons.
 */
#include "platform/frontend/sdl/sdl_input.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/engine/engine.h"
#include "platform/frontend/sdl/sdl_window.h"
#include "platform/input/input.h"
#include "platform/preferences/player_preferences.h"
#include "platform/ui/button.h"
#include "platform/ui/pointer.h"
#include "platform/ui/shown_button.h"

namespace engine {

namespace {

/// The key an action presses in the engine.
Key keyOfAction(Action action) {
  // The result is the engine's key, not the physical one: with Forward bound to W, pressing W
  // reaches the game as `Key::Up`.
  switch (action) {
    case Action::Forward:
      return Key::Up;
    case Action::Back:
      return Key::Down;
    case Action::Left:
      return Key::Left;
    case Action::Right:
      return Key::Right;
    case Action::Run:
      return Key::Shift;
    case Action::TurnLeft:
      return Key::A;
    case Action::TurnRight:
      return Key::D;
    case Action::Pause:
      return Key::Escape;
  }
  // Serves a value that matches no case. As the switch has no default, a compiler can still warn
  // about an action left out of it.
  return Key::Escape;
}

/// Keys that no binding moves: the menus' own.
std::optional<Key> fixedKey(SDL_Scancode code) {
  // Consulted only for a key that has no entry in `keys_`, so binding an action to P or Space
  // takes that key away from the menus.
  switch (code) {
    case SDL_SCANCODE_SPACE:
      return Key::Space;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return Key::Enter;
    case SDL_SCANCODE_P:
      return Key::P;
    case SDL_SCANCODE_R:
      return Key::R;
    case SDL_SCANCODE_N:
      return Key::N;
    default:
      return std::nullopt;
  }
}

// `releaseEverything` walks this list, so a key added to the engine but not here would stay held
// when the window loses focus.
constexpr Key kEveryKey[] = {Key::A,      Key::D,     Key::W,    Key::S,     Key::Left,
                             Key::Right,  Key::Up,    Key::Down, Key::Shift, Key::Space,
                             Key::Escape, Key::Enter, Key::P,    Key::R,     Key::N};

/// A stick axis from -1 to 1, 0 inside the dead zone that worn sticks rest in.
float stick(Sint16 raw) {
  constexpr float kDeadZone = 0.2f;
  // The raw range is lopsided: -32768 / 32767 falls just below -1, hence the clamp.
  float v = std::max(-1.0f, static_cast<float>(raw) / 32767.0f);
  if (std::fabs(v) < kDeadZone) return 0;
  // Stretches what lies beyond the dead zone back over 0 to 1, so the output grows from 0 at its
  // edge instead of jumping to 0.2. A push of -0.6 gives (0.6 - 0.2) / 0.8 = 0.5, returned as
  // -0.5.
  return std::copysign((std::fabs(v) - kDeadZone) / (1 - kDeadZone), v);
}

float trigger(Sint16 raw) {
  return std::max(0.0f, static_cast<float>(raw) / 32767.0f);
}

}  // namespace

SdlInput::SdlInput(Engine& engine, SdlWindow& window, PauseButtons pause)
    : engine_(engine), window_(window), pause_(std::move(pause)) {
  applyBindings();
}

void SdlInput::setReport(std::function<void(const std::string&)> report) {
  report_ = std::move(report);
  // Forces the tables to be rebuilt although the preferences are unchanged, so that bad names met
  // in the constructor, before there was a report, are told now.
  appliedRevision_ = -1;
  applyBindings();
}

void SdlInput::applyBindings() {
  PlayerPreferences& prefs = engine_.system<PlayerPreferences>();
  // Called for every event, so it does nothing until the preferences have a new revision.
  if (appliedRevision_ == prefs.revision()) return;
  appliedRevision_ = prefs.revision();
  // Keys held under the old bindings would never come up under the new ones.
  for (auto& [key, scancodes] : downBy_)
    if (!scancodes.empty()) engine_.system<Input>().releaseKey(key);
  downBy_.clear();
  keys_.clear();
  buttons_.clear();
  auto unknown = [&](Action action, const std::string& what) {
    std::string line = "settings file " + prefs.file().string() + ": \"bindings\".\"" +
                       std::string(actionId(action)) + "\": " + what + "; left out";
    // Only what was said counts as said: the bindings are first applied before the game
    // hands over its report.
    if (report_ && reported_.insert(line).second) report_(line);
  };
  // `emplace` keeps an entry that is already there: a key or button named by two actions goes to
  // the one that comes first in `kActionNames`.
  for (const ActionName& a : kActionNames) {
    const Binding& b = prefs.get().binding(a.action);
    for (const std::string& name : b.keys) {
      SDL_Scancode code = SDL_GetScancodeFromName(name.c_str());
      if (code == SDL_SCANCODE_UNKNOWN)
        unknown(a.action, "no key is named \"" + name + "\"");
      else
        keys_.emplace(static_cast<int>(code), keyOfAction(a.action));
    }
    if (b.button.empty()) continue;
    SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(b.button.c_str());
    if (button == SDL_CONTROLLER_BUTTON_INVALID)
      unknown(a.action, "no gamepad button is named \"" + b.button + "\"");
    else
      buttons_.emplace(static_cast<int>(button), a.action);
  }
}

void SdlInput::keyDown(int scancode) {
  std::optional<Key> key;
  if (auto it = keys_.find(scancode); it != keys_.end())
    key = it->second;
  else
    key = fixedKey(static_cast<SDL_Scancode>(scancode));
  if (!key) return;
  // Any key bound to Pause arrives as Escape, so this test follows a rebinding.
  if (*key == Key::Escape) togglePause();
  std::set<int>& by = downBy_[*key];
  // Two keys bound to one action: the action is held while either is.
  if (by.empty()) engine_.system<Input>().pressKey(*key);
  by.insert(scancode);
}

void SdlInput::keyUp(int scancode) {
  // Searches the sets of held keys, not the bindings. With Up and W both bound to Forward,
  // pressing both and letting go of Up leaves {W}; the engine's key is released only when W goes
  // too.
  for (auto& [key, by] : downBy_) {
    if (by.erase(scancode) && by.empty()) engine_.system<Input>().releaseKey(key);
  }
}

void SdlInput::gamepadButton(int button, bool down) {
  auto it = buttons_.find(button);
  if (it == buttons_.end()) return;
  Input& input = engine_.system<Input>();
  Action action = it->second;
  if (action == Action::Pause) {
    if (down) togglePause();
    return;
  }
  // Turning has no gamepad axis here, so it is sent as a key press.
  if (action == Action::TurnLeft || action == Action::TurnRight) {
    Key key = keyOfAction(action);
    // Pad buttons are not entered in `downBy_`. The set is checked on release so that a keyboard
    // key still holding the same turn keeps it.
    if (down)
      input.pressKey(key);
    else if (input.keyHeld(key) && downBy_[key].empty())
      input.releaseKey(key);
  }
  // Movement and run are read with the sticks.
}

bool SdlInput::bindWaiting(const SDL_Event& e) {
  PlayerPreferences& prefs = engine_.system<PlayerPreferences>();
  const auto& waiting = prefs.waiting();
  if (!waiting) return false;
  if (e.type == SDL_KEYDOWN && !e.key.repeat) {
    // Escape cancels the wait for a gamepad button as well as for a key, so it can't be chosen as
    // a binding this way.
    if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE) {
      prefs.waitFor(std::nullopt);  // the player changed their mind
      return true;
    }
    // While a gamepad button is awaited, other keys keep their usual effect.
    if (waiting->gamepad) return false;
    const char* name = SDL_GetScancodeName(e.key.keysym.scancode);
    // Bindings are stored by name, so a key without one is swallowed and the wait goes on.
    if (!name || !*name) return true;
    // Copied before `waitFor` ends the wait, since `waiting` is bound by reference and may hold
    // nothing afterwards.
    Action action = waiting->action;
    prefs.waitFor(std::nullopt);
    prefs.change([&](Preferences& p) { p.bindKey(action, name); });
    applyBindings();
    return true;
  }
  if (e.type == SDL_CONTROLLERBUTTONDOWN && waiting->gamepad) {
    const char* name = SDL_GameControllerGetStringForButton(
        static_cast<SDL_GameControllerButton>(e.cbutton.button));
    if (!name) return true;
    Action action = waiting->action;
    prefs.waitFor(std::nullopt);
    prefs.change([&](Preferences& p) { p.bindButton(action, name); });
    applyBindings();
    return true;
  }
  return false;
}

SdlInput::~SdlInput() {
  for (auto& [id, pad] : gamepads_)
    SDL_GameControllerClose(pad);
}

bool SdlInput::pause() {
  if (pause_.pauseOperation.empty()) return false;
  // The click runs whatever the game attached to its pause button. Where that button is not shown,
  // nothing happens and the result is false.
  Button* b = shownButton(engine_.scene(), pause_.pauseOperation);
  return b && b->click();
}

bool SdlInput::togglePause() {
  // A shown resume button means the game is paused, so it is tried first; otherwise the call
  // pauses.
  if (!pause_.resumeOperation.empty())
    if (Button* b = shownButton(engine_.scene(), pause_.resumeOperation)) return b->click();
  return pause();
}

void SdlInput::releaseEverything() {
  Input& input = engine_.system<Input>();
  // Goes through every key rather than `downBy_`, which doesn't know about keys pressed by a
  // gamepad button.
  for (Key k : kEveryKey)
    if (input.keyHeld(k)) input.releaseKey(k);
  // A leftover entry would make `keyDown` think the key is still held and skip its next press.
  downBy_.clear();
  input.clearSource(InputSource::Gamepad);
  engine_.system<UiPointers>().cancelAll();
}

void SdlInput::feedGamepadAxes() {
  // Of every pad plugged in, the one pushed furthest wins, as with the other sources.
  float horizontal = 0, vertical = 0, run = 0;
  // Compares sizes and keeps the sign: 0.5 followed by -0.8 leaves -0.8, and a later 0.8 changes
  // nothing because a tie keeps the earlier value.
  auto furthest = [](float& into, float v) {
    if (std::fabs(v) > std::fabs(into)) into = v;
  };
  for (auto& entry : gamepads_) {
    SDL_GameController* pad = entry.second;
    furthest(horizontal, stick(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX)));
    // SDL counts a stick's Y axis as positive downwards, hence the minus sign that makes a push up
    // drive forward.
    furthest(vertical, -stick(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY)));
    // Triggers drive like pedals: right forward, left back.
    furthest(vertical,
             trigger(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT)) -
                 trigger(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT)));
    auto button = [pad](SDL_GameControllerButton b) {
      return SDL_GameControllerGetButton(pad, b) ? 1.0f : 0.0f;
    };
    // Opposite directions pressed together cancel to 0, which never displaces another push.
    furthest(horizontal,
             button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) - button(SDL_CONTROLLER_BUTTON_DPAD_LEFT));
    furthest(vertical,
             button(SDL_CONTROLLER_BUTTON_DPAD_UP) - button(SDL_CONTROLLER_BUTTON_DPAD_DOWN));
    // Buttons bound to movement push like the D-pad.
    for (auto [b, action] : buttons_) {
      float pressed = button(static_cast<SDL_GameControllerButton>(b));
      if (pressed == 0) continue;
      if (action == Action::Forward) furthest(vertical, pressed);
      if (action == Action::Back) furthest(vertical, -pressed);
      if (action == Action::Left) furthest(horizontal, -pressed);
      if (action == Action::Right) furthest(horizontal, pressed);
      if (action == Action::Run) furthest(run, pressed);
    }
  }
  Input& input = engine_.system<Input>();
  // Written even when 0, so a centred stick, or the last pad being unplugged, brings the axes back
  // to rest.
  input.setAxis(InputSource::Gamepad, "Horizontal", horizontal);
  input.setAxis(InputSource::Gamepad, "Vertical", vertical);
  input.setAxis(InputSource::Gamepad, "run", run);
}

bool SdlInput::handle(const SDL_Event& e) {
  UiPointers& pointers = engine_.system<UiPointers>();
  pointers.setScreen(window_.drawableSize());
  applyBindings();
  if (bindWaiting(e)) return true;
  switch (e.type) {
    case SDL_KEYDOWN:
      // Without this, holding the pause key would toggle the pause with each automatic repeat.
      if (e.key.repeat) return true;
      if (e.key.keysym.scancode == SDL_SCANCODE_F11) {
        // The window follows the setting (see WindowFrontEnd), which is kept for next time.
        engine_.system<PlayerPreferences>().change(
            [this](Preferences& p) { p.fullscreen = !window_.fullscreen(); });
        // The change above may already have switched the window; comparing again avoids switching
        // it back.
        if (window_.fullscreen() != engine_.system<PlayerPreferences>().get().fullscreen)
          window_.setFullscreen(!window_.fullscreen());
        return true;
      }
      keyDown(e.key.keysym.scancode);
      return true;
    case SDL_KEYUP:
      keyUp(e.key.keysym.scancode);
      return true;

    case SDL_CONTROLLERDEVICEADDED:
      // `which` is a device index here but an instance id in the removal event, so the map is
      // keyed by the instance id.
      if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which))
        gamepads_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (auto it = gamepads_.find(e.cdevice.which); it != gamepads_.end()) {
        SDL_GameControllerClose(it->second);
        gamepads_.erase(it);
        // Comes after the erase, so the closed pad is not read and its last push doesn't linger.
        feedGamepadAxes();
        pause();  // the player can no longer steer: stop the level as if they had paused
      }
      return true;
    case SDL_CONTROLLERAXISMOTION:
      feedGamepadAxes();
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      gamepadButton(e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
      // D-pad buttons and those bound to movement or running take effect through this reading.
      feedGamepadAxes();
      return true;

    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION: {
      if (e.type == SDL_MOUSEMOTION ? e.motion.which == SDL_TOUCH_MOUSEID
                                    : e.button.which == SDL_TOUCH_MOUSEID)
        return true;  // fingers come as finger events
      // Mouse events come in window points, while the pointers work in drawable pixels: at two
      // pixels a point, x 300 becomes 600.
      float sx = window_.pixelsPerPointX(), sy = window_.pixelsPerPointY();
      if (e.type == SDL_MOUSEMOTION) {
        pointers.move(UiPointers::kMouse, static_cast<float>(e.motion.x) * sx,
                      static_cast<float>(e.motion.y) * sy);
      } else if (e.button.button == SDL_BUTTON_LEFT) {
        float x = static_cast<float>(e.button.x) * sx, y = static_cast<float>(e.button.y) * sy;
        if (e.type == SDL_MOUSEBUTTONDOWN)
          pointers.down(UiPointers::kMouse, x, y);
        else
          pointers.up(UiPointers::kMouse, x, y);
      }
      return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      ScreenSize screen = window_.drawableSize();
      // SDL gives finger positions as a share of the window, so 0.5 on a 1920-pixel width is 960.
      float x = e.tfinger.x * screen.width, y = e.tfinger.y * screen.height;
      auto id = static_cast<long long>(e.tfinger.fingerId);
      if (id == UiPointers::kMouse) id = -2;  // never mistaken for the mouse
      if (e.type == SDL_FINGERDOWN)
        pointers.down(id, x, y);
      else if (e.type == SDL_FINGERUP)
        pointers.up(id, x, y);
      else
        pointers.move(id, x, y);
      return true;
    }

    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        releaseEverything();
        // Uses `pause`, not `togglePause`, so a game that is already paused isn't resumed by
        // losing focus.
        pause();
      }
      return true;
    default:
      return false;
  }
}

}  // namespace engine
