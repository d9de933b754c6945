#include "missions/CowManager.h"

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

constexpr size_t kColliderPath[] = {0, 0};

const missions::HerdMode kCow{
    .levelKey = "CLevel",
    .levels = {{
        {"A LandLord purchase cow and buffalo from Animal Market. Go to Animal Market to bring "
         "them.",
         5, 30},
        {"Take Buffalo in to the truck", 6, 30},
        {"Take them to city farm of landlord", 7, 30},
        {"Take Cow into Farm", 8, 30},
        {"Drive Truck to next farm ahead to you and take buffalo in farm", 9, 30},
    }},
    .colliderPath = kColliderPath,
    .drivesToLevelFive = true,
};

}  // namespace

missions::HerdFields CowManager::fields() {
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
      .firstLevelAnimal = _1stlevelcow,
      .secondLevelAnimal = _2ndlevelcow,
      .truckAnimal1 = _truckcow1,
      .truckAnimal2 = _truckcow2,
      .secondTruckPosition = seconpositiontruck,
      .level4Arrow = arrowlevel4,
      .level5Arrow = arrowlevel5,
      .backk = backk,
  };
}

void CowManager::onStart() {
  if (missions::enterHerdLevel(*this, fields(), kCow)) _textoflevel();
}

void CowManager::_textoflevel() {
  missions::runHerdLevel(*this, fields(), kCow, engine().settings().getInt(kCow.levelKey));
}

void CowManager::_upmoveSheep() {
  missions::walkerAction(*this, anim, &Human_Controller1::_downstate);
}

void CowManager::_idle() {
  missions::walkerAction(*this, anim, &Human_Controller1::up);
}

void CowManager::_kickSheep() {
  missions::walkerAction(*this, anim, &Human_Controller1::Kick);
}

void CowManager::waitforback() {
  triggers::show(*this, back);
}

RC_REGISTER_COMPONENT(CowManager, [](auto& k) {
  k.field("_levels", &CowManager::_levels);
  k.field("_player", &CowManager::_player);
  k.field("_type", &CowManager::_type);
  k.field("_time", &CowManager::_time);
  k.field("_target", &CowManager::_target);
  k.field("_assighntargets", &CowManager::_assighntargets);
  k.field("animalcontrolls", &CowManager::animalcontrolls);
  k.field("_playercontrolls", &CowManager::_playercontrolls);
  k.field("vxccam", &CowManager::vxccam);
  k.field("_targetSheep", &CowManager::_targetSheep);
  k.field("back", &CowManager::back);
  k.field("anim", &CowManager::anim);
  k.field("_1stlevelcow", &CowManager::_1stlevelcow);
  k.field("_2ndlevelcow", &CowManager::_2ndlevelcow);
  k.field("_truckcow1", &CowManager::_truckcow1);
  k.field("_truckcow2", &CowManager::_truckcow2);
  k.field("seconpositiontruck", &CowManager::seconpositiontruck);
  k.field("arrowlevel4", &CowManager::arrowlevel4);
  k.field("arrowlevel5", &CowManager::arrowlevel5);
  k.field("backk", &CowManager::backk);
  k.operation("_upmoveSheep", &CowManager::_upmoveSheep);
  k.operation("_idle", &CowManager::_idle);
  k.operation("_kickSheep", &CowManager::_kickSheep);
  k.operation("waitforback", &CowManager::waitforback);
});
