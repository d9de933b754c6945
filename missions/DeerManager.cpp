/*
 * Describes the deer mode to the shared herd script as one settings record and one key table.
 * own() and the registration both read kDeerKeys, so the keys a scene binds by and the members the
 * script uses stay matched.
 */
#include "missions/DeerManager.h"

// Complete types for the shared fields' registration.
#include "missions/TypingText.h"
#include "platform/render/camera.h"
#include "progress/TimeCounter.h"
#include "triggers/ArrowTarget.h"

namespace {

// A single step down: the collider sits on the truck animal's direct child 0.
constexpr size_t kColliderPath[] = {0};

const missions::HerdMode kDeer{
    .animal = animalMode(AnimalModeId::Deer),
    .colliderPath = kColliderPath,
    .drivesToLevelFive = false,
};

// The mode's own fields, under its own keys.
constexpr missions::HerdOwnKeys<DeerManager> kDeerKeys{
    .followCamera = {"_targetDeer", &DeerManager::_targetDeer},
    .firstLevelAnimal = {"_1stlevelDeer", &DeerManager::_1stlevelDeer},
    .secondLevelAnimal = {"_2ndlevelDeer", &DeerManager::_2ndlevelDeer},
    .truckAnimal1 = {"_truckDeer1", &DeerManager::_truckDeer1},
    .truckAnimal2 = {"_truckDeer2", &DeerManager::_truckDeer2},
    .level4Arrow = {"arrowlevel4", &DeerManager::arrowlevel4},
    .level5Arrow = {"arrowlevel5", &DeerManager::arrowlevel5},
};

}  // namespace

DeerManager::OwnFields DeerManager::own() const {
  return ownFields(*this, kDeerKeys);
}

// Hands out a reference, so the record has to outlive the script.
const missions::HerdMode& DeerManager::mode() const {
  return kDeer;
}

RC_REGISTER_COMPONENT(DeerManager,
                      [](auto& k) { missions::registerHerdScript<DeerManager>(k, kDeerKeys); });
