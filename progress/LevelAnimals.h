#pragma once
// The animal holder of a level: its animals in the order the level uses them. It has no
// behaviour; the truck logic and the numbered-level manager read the list from the active
// object named "Animals".

#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"

class LevelAnimals : public engine::Component {
 public:
  std::vector<engine::ObjectRef> Animals;  // "_Animals"
};
