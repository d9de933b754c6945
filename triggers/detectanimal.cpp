/*
 * Finishes the level when a collider tagged "animal" or "animal1" enters, in whichever mode has
 * its flag set in the settings. Most modes go straight to runDeliverySuccess, the horse after its
 * walking object is swapped for a standing one. The lion instead idles, loses its controls and has
 * the door shut on it, and a routine ends the level after kDoorDelay.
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

namespace {

bool modeOn(engine::Component& by, std::string_view flag) {
  return isModeOn(by.engine().settings(), animalModeByFlag(flag));
}

}  // namespace

void detectanimal::onStart() {
  // In lion mode the cage stands open from the start.
  if (modeOn(*this, "MLion")) setDoor(true);
}

void detectanimal::setDoor(bool open) {
  if (engine::Animator* door = wired(_door)) door->setBool("doorOpen", open);
}

void detectanimal::onTriggerEnter(engine::Collider& other) {
  engine::GameObject& collider = other.gameObject();
  engine().log().info(collider.tag());
  if (collider.compareTag("animal")) {
    if (modeOn(*this, "MHorse")) deliverHorse(collider, 0);
    if (modeOn(*this, "MLion")) {
      // The tagged collider sits on a child object; the clips are looked up on its parent. A
      // missing Animation is logged, and the door still closes and the level still ends.
      if (engine::GameObject* lion = collider.parent()) {
        if (auto* clips = lion->getComponent<engine::Animation>())
          clips->crossFade("Idle");
        else
          engine().log().error(kindName() + " on " + gameObject().path() + ": the lion " +
                               lion->path() + " has no Animation to idle");
      }
      if (engine::GameObject* controls = wired(lioncontrols)) controls->setActive(false);
      setDoor(false);
      startRoutine(waitdoor());
    }
    for (std::string_view flag : {"MSheep", "MCow", "MDeer", "MDog"})
      if (modeOn(*this, flag)) runDeliverySuccess(*this, animalModeByFlag(flag), _levelComplete);
  }
  // The second horse has its own tag, which counts in horse mode only and shows element 1 of
  // `_horse`.
  if (collider.compareTag("animal1") && modeOn(*this, "MHorse")) deliverHorse(collider, 1);
}

void detectanimal::deliverHorse(engine::GameObject& collider, size_t standingHorse) {
  // A missing element is logged but does not stop the delivery, so a gap in the farm's wiring
  // cannot keep the level from ending.
  if (standingHorse < _horse.size() && _horse[standingHorse])
    _horse[standingHorse]->setActive(true);
  else
    engine().log().error(kindName() + " on " + gameObject().path() + ": _horse has no element " +
                         std::to_string(standingHorse) + " to show in the farm");
  if (engine::GameObject* walking = collider.parent()) walking->setActive(false);
  runDeliverySuccess(*this, animalModeByFlag("MHorse"), _levelComplete);
}

engine::Routine detectanimal::waitdoor() {
  // This wait runs on game time, so the time scale may drop to 0 only after it; freezing first
  // would leave the routine waiting for good.
  co_await engine::waitSeconds(kDoorDelay);
  engine().time().setTimeScale(0);
  if (engine::GameObject* panel = wired(_levelComplete)) panel->setActive(true);
  const AnimalMode& lion = animalModeByFlag("MLion");
  // No bound is checked here, so a lion at level 5 stores 6.
  unlockNext(engine().settings(), lion);
  recordGameplayEvent(std::string(lion.successEvent));
}

RC_REGISTER_COMPONENT(detectanimal, [](auto& k) {
  k.field("_levelComplete", &detectanimal::_levelComplete);
  k.field("lioncontrols", &detectanimal::lioncontrols);
  k.field("_horse", &detectanimal::_horse);
  k.field("_door", &detectanimal::_door);
});
