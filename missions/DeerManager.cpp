#include "missions/DeerManager.h"

#include "characters/Human_Controller1.h"
#include "missions/TypingText.h"
#include "missions/herd_levels.h"
#include "missions/mission_steps.h"
#include "platform/core/registry.h"
#include "platform/core/settings.h"
#include "platform/engine/engine.h"
#include "platform/render/camera.h"
#include "progress/TimeCounter.h"
#include "triggers/ArrowTarget.h"
#include "triggers/wired_switches.h"

namespace {

constexpr size_t kColliderPath[] = {0};

const missions::HerdMode kDeer{
    .levelKey = "DLevel",
    .levels = {{
        {"Zoo Owner want add more animals in zoo collection..Go to jungle and take Deer ", 5, 30},
        {"Take Deer to truck", 6, 30},
        {"Take them to Zoo Safely..", 7, 30},
        {"Take first Deer in the cage", 8, 30},
        {"Take Second Deer in the cage", 9, 30},
    }},
    .colliderPath = kColliderPath,
    .drivesToLevelFive = false,
};

}  // namespace

missions::HerdFields DeerManager::fields() {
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
      .followCamera = _targetDeer,
      .anim = anim,
      .firstLevelAnimal = _1stlevelDeer,
      .secondLevelAnimal = _2ndlevelDeer,
      .truckAnimal1 = _truckDeer1,
      .truckAnimal2 = _truckDeer2,
      .secondTruckPosition = seconpositiontruck,
      .level4Arrow = arrowlevel4,
      .level5Arrow = arrowlevel5,
      .backk = backk,
  };
}

void DeerManager::onStart() {
  if (missions::enterHerdLevel(*this, fields(), kDeer)) _textoflevel();
}

void DeerManager::_textoflevel() {
  missions::runHerdLevel(*this, fields(), kDeer, engine().settings().getInt(kDeer.levelKey));
}

void DeerManager::_upmoveSheep() {
  missions::walkerAction(*this, anim, &Human_Controller1::_downstate);
}

void DeerManager::_idle() {
  missions::walkerAction(*this, anim, &Human_Controller1::up);
}

void DeerManager::_kickSheep() {
  missions::walkerAction(*this, anim, &Human_Controller1::Kick);
}

void DeerManager::waitforback() {
  triggers::show(*this, back);
}

RC_REGISTER_COMPONENT(DeerManager, [](auto& k) {
  k.field("_levels", &DeerManager::_levels);
  k.field("_player", &DeerManager::_player);
  k.field("_type", &DeerManager::_type);
  k.field("_time", &DeerManager::_time);
  k.field("_target", &DeerManager::_target);
  k.field("_assighntargets", &DeerManager::_assighntargets);
  k.field("animalcontrolls", &DeerManager::animalcontrolls);
  k.field("_playercontrolls", &DeerManager::_playercontrolls);
  k.field("vxccam", &DeerManager::vxccam);
  k.field("_targetDeer", &DeerManager::_targetDeer);
  k.field("back", &DeerManager::back);
  k.field("anim", &DeerManager::anim);
  k.field("_1stlevelDeer", &DeerManager::_1stlevelDeer);
  k.field("_2ndlevelDeer", &DeerManager::_2ndlevelDeer);
  k.field("_truckDeer1", &DeerManager::_truckDeer1);
  k.field("_truckDeer2", &DeerManager::_truckDeer2);
  k.field("seconpositiontruck", &DeerManager::seconpositiontruck);
  k.field("arrowlevel4", &DeerManager::arrowlevel4);
  k.field("arrowlevel5", &DeerManager::arrowlevel5);
  k.field("backk", &DeerManager::backk);
  k.operation("_upmoveSheep", &DeerManager::_upmoveSheep);
  k.operation("_idle", &DeerManager::_idle);
  k.operation("_kickSheep", &DeerManager::_kickSheep);
  k.operation("waitforback", &DeerManager::waitforback);
});
