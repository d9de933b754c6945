/*
 * Connects a herd script's fields to the shared level steps. On start the stored level is entered
 * and its step run; the action buttons then drive the animal that step left in `anim`.
 */
#include "missions/herd_script.h"

#include "characters/Human_Controller1.h"
#include "missions/mission_steps.h"
#include "platform/core/settings.h"
#include "platform/engine/engine.h"
#include "triggers/wired_switches.h"

namespace missions {

HerdFields HerdScript::fields() {
  // `mine` is a local, but its members are references to the script's fields, so the returned
  // struct stays valid after it is gone.
  const OwnFields mine = own();
  return {
      .levels = _levels,
      .player = _player,
      .type = _type,
      .time = _time,
      .arrow = _target,
      .arrowTargets = _assighntargets,
      .walkingControls = animalcontrolls,
      .drivingControls = _playercontrolls,
      .vehicleCamera = vxccam,
      .followCamera = mine.followCamera,
      .anim = anim,
      .firstLevelAnimal = mine.firstLevelAnimal,
      .secondLevelAnimal = mine.secondLevelAnimal,
      .truckAnimal1 = mine.truckAnimal1,
      .truckAnimal2 = mine.truckAnimal2,
      .secondTruckPosition = seconpositiontruck,
      .level4Arrow = mine.level4Arrow,
      .level5Arrow = mine.level5Arrow,
      .backk = backk,
  };
}

void HerdScript::onStart() {
  // When the level cannot be entered, no step runs and `anim` keeps the scene's animal.
  if (enterHerdLevel(*this, fields(), mode())) _textoflevel();
}

void HerdScript::_textoflevel() {
  runHerdLevel(*this, fields(), mode(), engine().settings().getInt(mode().animal.levelKey));
}

// Here too rear-up maps to `_downstate` and idle to `up`.
void HerdScript::_upmoveSheep() {
  walkerAction(*this, anim, &Human_Controller1::_downstate);
}

void HerdScript::_idle() {
  walkerAction(*this, anim, &Human_Controller1::up);
}

void HerdScript::_kickSheep() {
  walkerAction(*this, anim, &Human_Controller1::Kick);
}

void HerdScript::waitforback() {
  triggers::show(*this, back);
}

}  // namespace missions
