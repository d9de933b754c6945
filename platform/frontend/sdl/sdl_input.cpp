#include "platform/frontend/sdl/sdl_input.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/engine/engine.h"
#include "platform/frontend/sdl/sdl_window.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/pointer.h"
#include "platform/ui/shown_button.h"

namespace engine {

namespace {

std::optional<Key> keyOf(SDL_Scancode code) {
  switch (code) {
    case SDL_SCANCODE_A:
      return Key::A;
    case SDL_SCANCODE_D:
      return Key::D;
    case SDL_SCANCODE_W:
      return Key::W;
    case SDL_SCANCODE_S:
      return Key::S;
    case SDL_SCANCODE_LEFT:
      return Key::Left;
    case SDL_SCANCODE_RIGHT:
      return Key::Right;
    case SDL_SCANCODE_UP:
      return Key::Up;
    case SDL_SCANCODE_DOWN:
      return Key::Down;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
      return Key::Shift;
    case SDL_SCANCODE_SPACE:
      return Key::Space;
    case SDL_SCANCODE_ESCAPE:
      return Key::Escape;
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

constexpr Key kEveryKey[] = {Key::A,      Key::D,     Key::W,    Key::S,     Key::Left,
                             Key::Right,  Key::Up,    Key::Down, Key::Shift, Key::Space,
                             Key::Escape, Key::Enter, Key::P,    Key::R,     Key::N};

/// A stick axis from -1 to 1, 0 inside the dead zone that worn sticks rest in.
float stick(Sint16 raw) {
  constexpr float kDeadZone = 0.2f;
  float v = std::max(-1.0f, static_cast<float>(raw) / 32767.0f);
  if (std::fabs(v) < kDeadZone) return 0;
  return std::copysign((std::fabs(v) - kDeadZone) / (1 - kDeadZone), v);
}

float trigger(Sint16 raw) {
  return std::max(0.0f, static_cast<float>(raw) / 32767.0f);
}

}  // namespace

SdlInput::SdlInput(Engine& engine, SdlWindow& window, PauseButtons pause)
    : engine_(engine), window_(window), pause_(std::move(pause)) {}

SdlInput::~SdlInput() {
  for (auto& [id, pad] : gamepads_)
    SDL_GameControllerClose(pad);
}

bool SdlInput::pause() {
  if (pause_.pauseOperation.empty()) return false;
  Button* b = shownButton(engine_.scene(), pause_.pauseOperation);
  return b && b->click();
}

bool SdlInput::togglePause() {
  if (!pause_.resumeOperation.empty())
    if (Button* b = shownButton(engine_.scene(), pause_.resumeOperation)) return b->click();
  return pause();
}

void SdlInput::releaseEverything() {
  Input& input = engine_.system<Input>();
  for (Key k : kEveryKey)
    if (input.keyHeld(k)) input.releaseKey(k);
  input.clearSource(InputSource::Gamepad);
  engine_.system<UiPointers>().cancelAll();
}

void SdlInput::feedGamepadAxes() {
  // Of every pad plugged in, the one pushed furthest wins, as with the other sources.
  float horizontal = 0, vertical = 0, run = 0;
  auto furthest = [](float& into, float v) {
    if (std::fabs(v) > std::fabs(into)) into = v;
  };
  for (auto& entry : gamepads_) {
    SDL_GameController* pad = entry.second;
    furthest(horizontal, stick(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX)));
    furthest(vertical, -stick(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY)));
    // Triggers drive like pedals: right forward, left back.
    furthest(vertical,
             trigger(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT)) -
                 trigger(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT)));
    auto button = [pad](SDL_GameControllerButton b) {
      return SDL_GameControllerGetButton(pad, b) ? 1.0f : 0.0f;
    };
    furthest(horizontal,
             button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) - button(SDL_CONTROLLER_BUTTON_DPAD_LEFT));
    furthest(vertical,
             button(SDL_CONTROLLER_BUTTON_DPAD_UP) - button(SDL_CONTROLLER_BUTTON_DPAD_DOWN));
    furthest(run, button(SDL_CONTROLLER_BUTTON_A));
  }
  Input& input = engine_.system<Input>();
  input.setAxis(InputSource::Gamepad, "Horizontal", horizontal);
  input.setAxis(InputSource::Gamepad, "Vertical", vertical);
  input.setAxis(InputSource::Gamepad, "run", run);
}

bool SdlInput::handle(const SDL_Event& e) {
  Input& input = engine_.system<Input>();
  UiPointers& pointers = engine_.system<UiPointers>();
  pointers.setScreen(window_.drawableSize());
  switch (e.type) {
    case SDL_KEYDOWN:
      if (e.key.repeat) return true;
      if (e.key.keysym.scancode == SDL_SCANCODE_F11) {
        window_.setFullscreen(!window_.fullscreen());
        return true;
      }
      if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE) togglePause();
      if (auto k = keyOf(e.key.keysym.scancode)) input.pressKey(*k);
      return true;
    case SDL_KEYUP:
      if (auto k = keyOf(e.key.keysym.scancode)) input.releaseKey(*k);
      return true;

    case SDL_CONTROLLERDEVICEADDED:
      if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which))
        gamepads_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (auto it = gamepads_.find(e.cdevice.which); it != gamepads_.end()) {
        SDL_GameControllerClose(it->second);
        gamepads_.erase(it);
        feedGamepadAxes();
        pause();  // the player can no longer steer: stop the level as if they had paused
      }
      return true;
    case SDL_CONTROLLERAXISMOTION:
      feedGamepadAxes();
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
      switch (e.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_START:
          togglePause();
          break;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
          input.pressKey(Key::A);
          break;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
          input.pressKey(Key::D);
          break;
        default:
          break;
      }
      feedGamepadAxes();
      return true;
    case SDL_CONTROLLERBUTTONUP:
      if (e.cbutton.button == SDL_CONTROLLER_BUTTON_LEFTSHOULDER) input.releaseKey(Key::A);
      if (e.cbutton.button == SDL_CONTROLLER_BUTTON_RIGHTSHOULDER) input.releaseKey(Key::D);
      feedGamepadAxes();
      return true;

    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION: {
      if (e.type == SDL_MOUSEMOTION ? e.motion.which == SDL_TOUCH_MOUSEID
                                    : e.button.which == SDL_TOUCH_MOUSEID)
        return true;  // fingers come as finger events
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
        pause();
      }
      return true;
    default:
      return false;
  }
}

}  // namespace engine
