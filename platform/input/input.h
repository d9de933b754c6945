#pragma once
// Player input: named axes ("Vertical", "Horizontal", "run"), each from -1 to 1 and 0 when
// untouched, fed by several sources (keyboard, gamepad, on-screen joystick, scripts); and
// keys that went down in this frame.
//
// The keyboard feeds the axes from the arrow keys and W/S (and Shift for "run"). A and D are
// turn keys of their own, kept out of "Horizontal": a walker counts one only in the frame in
// which it went down, so holding it does not keep turning; the truck steers with them held.

#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/engine/engine.h"

namespace engine {

enum class Key { A, D, W, S, Left, Right, Up, Down, Shift, Space, Escape, Enter, P, R, N };

/// The key named in scenarios and settings: "A", "Left", "Escape"; nullopt for none.
std::optional<Key> keyFromName(std::string_view name);

enum class InputSource { Keyboard, Gamepad, Joystick, Script };

class Input : public EngineSystem {
 public:
  explicit Input(Engine&) {}
  int order() const override { return SystemSlot::Input; }

  /// The axis value: of all sources, the one pushed furthest, clamped to [-1, 1].
  float axis(std::string_view name) const;
  /// One source's value of an axis, 0 when it never set it.
  float sourceAxis(InputSource source, std::string_view name) const;
  /// Sets one source's value of an axis (held until changed).
  void setAxis(InputSource source, std::string_view name, float value);
  /// Clears every axis value of one source.
  void clearSource(InputSource source);

  /// True only in the frame in which the key went down.
  bool keyDown(Key key) const { return down_.contains(key); }
  bool keyHeld(Key key) const { return held_.contains(key); }
  /// The key went down: it reads as down for the rest of this frame (or, between frames,
  /// for the whole next frame) and as held until released.
  void pressKey(Key key);
  void releaseKey(Key key);

  void endOfFrame() override { down_.clear(); }

 private:
  void refreshKeyboardAxes();
  std::map<std::pair<InputSource, std::string>, float, std::less<>> values_;
  std::set<Key> down_;
  std::set<Key> held_;
};

}  // namespace engine
