#pragma once
// The destination volume an animal is walked into (farm, cage, zoo): it completes the level
// as the mode's `delivery` says. Horses are swapped for the ones standing in the farm; a caged
// animal (the lion) is shut in and the level ends when the door has had time to close.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/time/routine.h"

namespace engine {
class Animator;
}
struct AnimalMode;

class detectanimal : public engine::Component {
 public:
  /// The level-complete panel.
  engine::ObjectRef _levelComplete;
  /// The on-screen controls for walking the lion.
  engine::ObjectRef lioncontrols;
  /// The horses shown standing in the farm: element 0 for "animal", 1 for "animal1".
  std::vector<engine::ObjectRef> _horse;
  /// The cage door, with the boolean parameter "doorOpen".
  engine::Ref<engine::Animator> _door;

  void onStart() override;
  void onTriggerEnter(engine::Collider& other) override;

  /// Seconds of game time between the cage door closing and the level-complete panel.
  static constexpr float kDoorDelay = 5;

 private:
  engine::Routine waitdoor(const AnimalMode& mode);
  void deliverHorse(engine::GameObject& collider, const AnimalMode& mode, size_t standingHorse);
  void shutInCage(engine::GameObject& collider, const AnimalMode& mode);
  void setDoor(bool open);
};
