#include "missions/SheepManager.h"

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

constexpr size_t kColliderPath[] = {1};

const missions::HerdMode kSheep{
    .levelKey = "SLevel",
    .levels = {{
        {"A landLord purcahse some sheeps from Animal Market. Go to Animal Market to bring them.",
         6, 30},
        {"Take Sheep to truck.", 7, 30},
        {"Take these Sheeps to LandLord Farm.", 8, 30},
        {"Take first Sheep into farm.", 9, 30},
        {"Take Second Sheep into farm.", 10, 30},
    }},
    .colliderPath = kColliderPath,
    .drivesToLevelFive = false,
};

}  // namespace

missions::HerdFields SheepManager::fields() {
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
      .followCamera = _targetSheep,
      .anim = anim,
      .firstLevelAnimal = _1stlevelsheep,
      .secondLevelAnimal = _2ndlevelsheep,
      .truckAnimal1 = _trucksheep1,
      .truckAnimal2 = _trucksheep2,
      .secondTruckPosition = seconpositiontruck,
      .level4Arrow = sheeparrowlevel4,
      .level5Arrow = sheeparrowlevel5,
      .backk = backk,
  };
}

void SheepManager::onStart() {
  if (missions::enterHerdLevel(*this, fields(), kSheep)) _textoflevel();
}

void SheepManager::_textoflevel() {
  missions::runHerdLevel(*this, fields(), kSheep, engine().settings().getInt(kSheep.levelKey));
}

void SheepManager::_upmoveSheep() {
  missions::walkerAction(*this, anim, &Human_Controller1::_downstate);
}

void SheepManager::_idle() {
  missions::walkerAction(*this, anim, &Human_Controller1::up);
}

void SheepManager::_kickSheep() {
  missions::walkerAction(*this, anim, &Human_Controller1::Kick);
}

void SheepManager::waitforback() {
  triggers::show(*this, back);
}

RC_REGISTER_COMPONENT(SheepManager, [](auto& k) {
  k.field("_levels", &SheepManager::_levels);
  k.field("_player", &SheepManager::_player);
  k.field("_type", &SheepManager::_type);
  k.field("_time", &SheepManager::_time);
  k.field("_target", &SheepManager::_target);
  k.field("_assighntargets", &SheepManager::_assighntargets);
  k.field("animalcontrolls", &SheepManager::animalcontrolls);
  k.field("_playercontrolls", &SheepManager::_playercontrolls);
  k.field("vxccam", &SheepManager::vxccam);
  k.field("_targetSheep", &SheepManager::_targetSheep);
  k.field("back", &SheepManager::back);
  k.field("anim", &SheepManager::anim);
  k.field("_1stlevelsheep", &SheepManager::_1stlevelsheep);
  k.field("_2ndlevelsheep", &SheepManager::_2ndlevelsheep);
  k.field("_trucksheep1", &SheepManager::_trucksheep1);
  k.field("_trucksheep2", &SheepManager::_trucksheep2);
  k.field("seconpositiontruck", &SheepManager::seconpositiontruck);
  k.field("sheeparrowlevel4", &SheepManager::sheeparrowlevel4);
  k.field("sheeparrowlevel5", &SheepManager::sheeparrowlevel5);
  k.field("backk", &SheepManager::backk);
  k.operation("_upmoveSheep", &SheepManager::_upmoveSheep);
  k.operation("_idle", &SheepManager::_idle);
  k.operation("_kickSheep", &SheepManager::_kickSheep);
  k.operation("waitforback", &SheepManager::waitforback);
});
