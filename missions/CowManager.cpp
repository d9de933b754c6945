/*
 * Feeds the cow mode's settings and scene keys to the shared herd script, which holds the
 * behaviour. One table, kCowKeys, serves both own() and the registration, so a key and the member
 * behind it are changed in one place.
 */
#include "missions/CowManager.h"

// Complete types for the shared fields' registration.
#include "missions/TypingText.h"
#include "platform/render/camera.h"
#include "progress/TimeCounter.h"
#include "triggers/ArrowTarget.h"

namespace {

// Child indices from a truck animal down to its mesh collider: child 0, then that child's own
// child 0.
constexpr size_t kColliderPath[] = {0, 0};

const missions::HerdMode kCow{
    .animal = animalMode(AnimalModeId::Cow),
    .colliderPath = kColliderPath,
    .drivesToLevelFive = true,
};

// The mode's own fields, under its own keys.
constexpr missions::HerdOwnKeys<CowManager> kCowKeys{
    .followCamera = {"_targetSheep", &CowManager::_targetSheep},
    .firstLevelAnimal = {"_1stlevelcow", &CowManager::_1stlevelcow},
    .secondLevelAnimal = {"_2ndlevelcow", &CowManager::_2ndlevelcow},
    .truckAnimal1 = {"_truckcow1", &CowManager::_truckcow1},
    .truckAnimal2 = {"_truckcow2", &CowManager::_truckcow2},
    .level4Arrow = {"arrowlevel4", &CowManager::arrowlevel4},
    .level5Arrow = {"arrowlevel5", &CowManager::arrowlevel5},
};

}  // namespace

CowManager::OwnFields CowManager::own() const {
  return ownFields(*this, kCowKeys);
}

const missions::HerdMode& CowManager::mode() const {
  return kCow;
}

RC_REGISTER_COMPONENT(CowManager,
                      [](auto& k) { missions::registerHerdScript<CowManager>(k, kCowKeys); });
