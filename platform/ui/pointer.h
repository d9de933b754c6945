#pragma once
// Pointers on the interface: the mouse and each finger on a touch screen. A pointer that goes
// down on a button presses it, and the button clicks when the pointer comes up over it again
// (sliding off cancels, as players expect). A pointer that goes down on the on-screen joystick
// drags it until it comes up, wherever it moves. The top-most control under a pointer takes
// it; a picture or a panel on top takes it too and does nothing, so a pause panel shields the
// buttons behind it. Pictures and texts inside a button count as the button.

#include <vector>

#include "platform/core/handle.h"
#include "platform/engine/engine.h"
#include "platform/ui/layout.h"

namespace engine {

class Button;
class Joystick;

class UiPointers : public EngineSystem {
 public:
  /// The id the mouse goes by; fingers use their own (non-negative) ids.
  static constexpr long long kMouse = -1;

  explicit UiPointers(Engine& engine) : engine_(engine) {}

  /// The screen that pointer positions are on, in pixels.
  void setScreen(ScreenSize screen) { screen_ = screen; }
  ScreenSize screen() const { return screen_; }

  /// A pointer goes down at (x, y) screen pixels; true when the interface took it.
  bool down(long long pointer, float x, float y);
  /// A pointer moves (the mouse also while no button is held, for hovering).
  void move(long long pointer, float x, float y);
  /// A pointer comes up at (x, y); a button pressed by it and still under it clicks.
  void up(long long pointer, float x, float y);
  /// Lets go of everything without clicking (focus lost, scene changed).
  void cancelAll();

  bool hovers(const Button& button) const;
  bool presses(const Button& button) const;

  void sceneEnding(Scene&) override { cancelAll(); }

 private:
  struct Target {
    Ref<Button> button{};
    Ref<Joystick> joystick{};
    bool any = false;  // something took the pointer, even if nothing reacts to it
  };
  struct Held {
    long long pointer;
    Target target;
  };
  Target targetAt(float x, float y) const;
  Held* held(long long pointer);

  Engine& engine_;
  ScreenSize screen_;
  std::vector<Held> held_;
  Ref<Button> hovered_;
};

}  // namespace engine
