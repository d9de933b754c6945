#pragma once
// The player's devices: keyboard, gamepads (SDL game controllers, plugged in and out while
// the game runs), mouse and touch. Keys and sticks feed the named axes; the mouse and
// fingers go to the interface (ui/pointer.h). The pause key (Esc), the pause button of a
// gamepad (start), losing the window's focus and unplugging the gamepad press the pause
// button that is shown; the pause key and button press the resume button when the pause
// panel shows it.
//
// Keys and gamepad buttons do what the player's bindings say (preferences/preferences.h);
// while the settings screen waits for a binding, the next key or button becomes it.

#include <functional>
#include <map>
#include <set>
#include <string>

#include "platform/input/input.h"
#include "platform/preferences/preferences.h"

union SDL_Event;
typedef struct _SDL_GameController SDL_GameController;

namespace engine {

class Engine;
class SdlWindow;

struct PauseButtons {
  /// The operations the shown pause and resume buttons name; "" for none.
  std::string pauseOperation;
  std::string resumeOperation;
};

class SdlInput {
 public:
  SdlInput(Engine& engine, SdlWindow& window, PauseButtons pause);
  ~SdlInput();
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  /// Handles one event. Returns false for events it did not use.
  bool handle(const SDL_Event& event);
  /// Lets go of every key, stick and pointer (the window lost the focus).
  void releaseEverything();

  /// Takes up the bindings of the engine's PlayerPreferences; a key or button name that is
  /// unknown is told to `report` once (with the file and the action) and left out.
  void applyBindings();
  /// Where unknown names are told; the bindings are taken up again, so that those of the
  /// settings file are checked too.
  void setReport(std::function<void(const std::string&)> report);

  /// Presses the shown pause button; true when there was one.
  bool pause();
  /// Presses the shown resume button, else the shown pause button.
  bool togglePause();

 private:
  void feedGamepadAxes();
  bool bindWaiting(const SDL_Event& e);
  void keyDown(int scancode);
  void keyUp(int scancode);
  void gamepadButton(int button, bool down);

  Engine& engine_;
  SdlWindow& window_;
  PauseButtons pause_;
  std::function<void(const std::string&)> report_;
  std::map<int, SDL_GameController*> gamepads_;  // by instance id
  int appliedRevision_ = -1;
  std::map<int, Key> keys_;              // by scancode
  std::map<int, Action> buttons_;        // by SDL game controller button
  std::map<Key, std::set<int>> downBy_;  // the scancodes holding each key down
  std::set<std::string> reported_;
};

}  // namespace engine
