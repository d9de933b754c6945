/*
 * Supplies what the shared herd script needs to run the sheep levels: the mode's definition and a
 * table of its own fields. That one table serves both registration and the lookup by role.
 */
#include "missions/SheepManager.h"

// Complete types for the shared fields' registration.
#include "missions/TypingText.h"
#include "platform/render/camera.h"
#include "progress/TimeCounter.h"
#include "triggers/ArrowTarget.h"

namespace {

constexpr size_t kColliderPath[] = {1};

// Holds a reference and a span, not copies, so the collider path needs static storage too. With
// `drivesToLevelFive` false, level 5 takes the on-foot branch.
const missions::HerdMode kSheep{
    .animal = animalMode(AnimalModeId::Sheep),
    .colliderPath = kColliderPath,
    .drivesToLevelFive = false,
};

// The mode's own fields, under its own keys.
constexpr missions::HerdOwnKeys<SheepManager> kSheepKeys{
    .followCamera = {"_targetSheep", &SheepManager::_targetSheep},
    .firstLevelAnimal = {"_1stlevelsheep", &SheepManager::_1stlevelsheep},
    .secondLevelAnimal = {"_2ndlevelsheep", &SheepManager::_2ndlevelsheep},
    .truckAnimal1 = {"_trucksheep1", &SheepManager::_trucksheep1},
    .truckAnimal2 = {"_trucksheep2", &SheepManager::_trucksheep2},
    .level4Arrow = {"sheeparrowlevel4", &SheepManager::sheeparrowlevel4},
    .level5Arrow = {"sheeparrowlevel5", &SheepManager::sheeparrowlevel5},
};

}  // namespace

// The result refers to this script's own fields, so it must not outlive the script.
SheepManager::OwnFields SheepManager::own() const {
  return ownFields(*this, kSheepKeys);
}

const missions::HerdMode& SheepManager::mode() const {
  return kSheep;
}

RC_REGISTER_COMPONENT(SheepManager,
                      [](auto& k) { missions::registerHerdScript<SheepManager>(k, kSheepKeys); });
