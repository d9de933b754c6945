#pragma once
// The player's devices: keyboard, gamepads (SDL game controllers, plugged in and out while
// the game runs), mouse and touch. Keys and sticks feed the named axes; the mouse and
// fingers go to the interface (ui/pointer.h). Esc, a gamepad's start button, losing the
// window's focus and unplugging the gamepad press the pause button that is shown; Esc and
// start press the resume button when the pause panel shows it.

#include <map>
#include <string>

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

  /// Presses the shown pause button; true when there was one.
  bool pause();
  /// Presses the shown resume button, else the shown pause button.
  bool togglePause();

 private:
  void feedGamepadAxes();
  Engine& engine_;
  SdlWindow& window_;
  PauseButtons pause_;
  std::map<int, SDL_GameController*> gamepads_;  // by instance id
};

}  // namespace engine
