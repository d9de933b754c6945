#pragma once
// Lets one watcher hear of every button press as it happens (the replay recorder), without
// the buttons knowing who listens.

#include <functional>

#include "platform/engine/engine.h"

namespace engine {

class Button;

class ButtonPresses : public EngineSystem {
 public:
  explicit ButtonPresses(Engine&) {}
  /// Told of each press that goes through, before the button's listeners run.
  std::function<void(const Button&)> watcher;
};

}  // namespace engine
