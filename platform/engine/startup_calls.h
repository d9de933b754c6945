#pragma once
// Calls bound in scene data that run once, at the component's start-up step: how a scene
// starts things no code of its own starts (the level countdown).

#include <vector>

#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace engine {

class StartupCalls : public Component {
 public:
  std::vector<Call> calls;

  void onStart() override;
};

}  // namespace engine
