/*
 * Ends a level when a tagged animal enters the trigger volume, in the way the modes switched on in
 * the settings call for. Horse deliveries swap the walking animal for a standing one, cage
 * deliveries shut the door and finish after a delay in a routine, and plain ones go straight to
 * the shared success sequence. The door, the controls and the panel are optional wired fields,
 * while a missing standing horse or animation is logged and the level still ends.
 */
#include "triggers/detectanimal.h"

#include <string>

#include "analytics/CustomAnalytics.h"
#include "platform/anim/animation.h"
#include "platform/core/registry.h"
#include "platform/core/settings.h"
#include "platform/engine/engine.h"
#include "platform/physics/physics.h"
#include "triggers/delivery_success.h"

void detectanimal::onStart() {
  // A cage stands open from the start.
  for (const AnimalMode& mode : kAnimalModes)
    if (mode.delivery == Delivery::Cage && isModeOn(engine().settings(), mode)) setDoor(true);
}

void detectanimal::setDoor(bool open) {
  if (engine::Animator* door = wired(_door)) door->setBool("doorOpen", open);
}

void detectanimal::onTriggerEnter(engine::Collider& other) {
  engine::GameObject& collider = other.gameObject();
  engine().log().info(collider.tag());
  engine::SettingsStore& settings = engine().settings();
  if (collider.compareTag("animal")) {
    // The loop does not stop at the first match: if several modes are on, each of them runs its
    // own delivery.
    for (const AnimalMode& mode : kAnimalModes) {
      if (!isModeOn(settings, mode)) continue;
      switch (mode.delivery) {
        case Delivery::Horse:
          deliverHorse(collider, mode, 0);
          break;
        case Delivery::Cage:
          shutInCage(collider, mode);
          break;
        case Delivery::Plain:
          runDeliverySuccess(*this, mode, _levelComplete);
          break;
      }
    }
  }
  // The second horse has its own tag and counts for horse modes alone; it shows element 1 of
  // _horse, where the tag "animal" shows element 0.
  if (collider.compareTag("animal1")) {
    for (const AnimalMode& mode : kAnimalModes)
      if (mode.delivery == Delivery::Horse && isModeOn(settings, mode))
        deliverHorse(collider, mode, 1);
  }
}

// The collider sits on a child of the animal, so the clip is looked up on the parent. A collider
// without a parent skips the idling, and the door still shuts.
void detectanimal::shutInCage(engine::GameObject& collider, const AnimalMode& mode) {
  if (engine::GameObject* animal = collider.parent()) {
    if (auto* clips = animal->getComponent<engine::Animation>())
      clips->crossFade("Idle");
    else
      engine().log().error(kindName() + " on " + gameObject().path() + ": the " +
                           std::string(mode.name) + " " + animal->path() +
                           " has no Animation to idle");
  }
  if (engine::GameObject* controls = wired(lioncontrols)) controls->setActive(false);
  setDoor(false);
  // The routine keeps `mode` by reference across its wait, so the argument must outlive this call;
  // the caller passes an entry of kAnimalModes.
  startRoutine(waitdoor(mode));
}

void detectanimal::deliverHorse(engine::GameObject& collider, const AnimalMode& mode,
                                size_t standingHorse) {
  // The size is tested before the element is read. With one horse wired, index 1 fails the test,
  // logs the error and goes on to the success sequence.
  if (standingHorse < _horse.size() && _horse[standingHorse])
    _horse[standingHorse]->setActive(true);
  else
    engine().log().error(kindName() + " on " + gameObject().path() + ": _horse has no element " +
                         std::to_string(standingHorse) + " to show in the farm");
  if (engine::GameObject* walking = collider.parent()) walking->setActive(false);
  runDeliverySuccess(*this, mode, _levelComplete);
}

// The cage's own ending, used in place of runDeliverySuccess so that play goes on for kDoorDelay
// after the door is told to shut. Time stops after the wait, and the next level is unlocked
// without a bound.
engine::Routine detectanimal::waitdoor(const AnimalMode& mode) {
  co_await engine::waitSeconds(kDoorDelay);
  engine().time().setTimeScale(0);
  if (engine::GameObject* panel = wired(_levelComplete)) panel->setActive(true);
  unlockNext(engine().settings(), mode);
  recordGameplayEvent(std::string(mode.successEvent));
}

RC_REGISTER_COMPONENT(detectanimal, [](auto& k) {
  k.field("_levelComplete", &detectanimal::_levelComplete);
  k.field("lioncontrols", &detectanimal::lioncontrols);
  k.field("_horse", &detectanimal::_horse);
  k.field("_door", &detectanimal::_door);
});
