/*
 * Sets the scene up once for the stored dog level, then answers the action buttons. onStart checks
 * the level and enters it, and _textoflevel picks the matching level step. Levels 1 and 3 leave
 * the player at the wheel; levels 2, 4 and 5 hold the truck still and swap controls and camera
 * over to a dog. Each step also stores its dog in `anim`, the one link between the set-up and the
 * buttons, so a step that left it out would have the buttons drive whatever the scene wired there.
 */
#include "missions/DogManager.h"

#include <optional>

#include "characters/Human_Controller1.h"
#include "missions/TypingText.h"
#include "missions/mission_steps.h"
#include "platform/core/registry.h"
#include "platform/core/settings.h"
#include "platform/engine/engine.h"
#include "platform/render/camera.h"
#include "progress/TimeCounter.h"
#include "triggers/ArrowTarget.h"
#include "triggers/wired_switches.h"

using triggers::hide;
using triggers::show;

namespace {
constexpr const AnimalMode& kDog = animalMode(AnimalModeId::Dog);
}

// The dog's set-up leaves the global time scale alone.
void DogManager::onStart() {
  std::optional<int32_t> level = missions::storedLevel(*this, kDog.levelKey);
  // The empty check comes first because *level may be read only when a value is there. If either
  // test fails, the set-up stops before text, time limit or arrow is touched.
  if (!level || !missions::enterLevel(*this, _levels, _player, *level)) return;
  _textoflevel();
}

void DogManager::_textoflevel() {
  // The number is read from the settings again, not passed on from onStart. The steps are listed
  // in level order, so their order here is part of the logic.
  missions::runLevelStep(*this, engine().settings().getInt(kDog.levelKey),
                         {&DogManager::level1, &DogManager::level2, &DogManager::level3,
                          &DogManager::level4, &DogManager::level5});
}

// At the wheel, off to the friend's house.
void DogManager::level1() {
  // The definition's levels count from 0, so level n reads entry n-1.
  missions::showText(*this, _type, kDog.levels[0].text);
  missions::writeTimeLimit(*this, _time, kDog.levels[0]);
  missions::pointArrow(*this, _target, _assighntargets, 0);
  anim = firstdog;
}

// On foot: the dog walks into the truck. The arrow stays as it is.
void DogManager::level2() {
  missions::showText(*this, _type, kDog.levels[1].text);
  missions::writeTimeLimit(*this, _time, kDog.levels[1]);
  hide(*this, backk);
  // The script is switched off so that the controls cannot drive the truck, and the body made
  // kinematic so that physics cannot push it while the dog walks around it.
  missions::setTruckScriptEnabled(*this, _player, false);
  missions::setKinematic(*this, _player, true);
  anim = firstdog;
  // `backk` goes at once and `back` follows after kBackDelay, 1 second of game time. The call is
  // made by name, so the text must match the registered operation.
  invoke("waitforback", kBackDelay);
  hide(*this, truckcontrolls);
  show(*this, Dogcontrols);
  missions::enableWalker(*this, firstdog);
  missions::showFollowCamera(*this, _targetLionCam);
  missions::followTarget(*this, _targetLionCam, firstdog);
  show(*this, truckdesti);
  hide(*this, vxcCamera);
}

// At the wheel with the dog in the truck; the truck's parking at the hospital lets it out.
void DogManager::level3() {
  missions::showText(*this, _type, kDog.levels[2].text);
  missions::writeTimeLimit(*this, _time, kDog.levels[2]);
  show(*this, truckdog);
  anim = truckdog;
  // Index 1 is the second entry of `_assighntargets`; level 1 uses index 0.
  missions::pointArrow(*this, _target, _assighntargets, 1);
}

// On foot: the dog walks to the truck, which then drives to the farm. The arrow stays as it
// is until the pickup re-points it.
void DogManager::level4() {
  hide(*this, backk);
  missions::showText(*this, _type, kDog.levels[3].text);
  missions::writeTimeLimit(*this, _time, kDog.levels[3]);
  missions::setTruckScriptEnabled(*this, _player, false);
  missions::setKinematic(*this, _player, true);
  // The buttons, the walker and the camera must all get the same dog: `leve4dog` is named here and
  // again in the enableWalker and followTarget calls below.
  anim = leve4dog;
  invoke("waitforback", kBackDelay);
  hide(*this, truckcontrolls);
  show(*this, Dogcontrols);
  missions::enableWalker(*this, leve4dog);
  missions::followTarget(*this, _targetLionCam, leve4dog);
  missions::showFollowCamera(*this, _targetLionCam);
  hide(*this, vxcCamera);
  show(*this, truckdesti2);
}

// On foot: the dog in the truck walks out into the farm.
void DogManager::level5() {
  show(*this, arrowlevel5);
  missions::hideArrow(*this, _target);
  hide(*this, backk);
  invoke("waitforback", kBackDelay);
  missions::showText(*this, _type, kDog.levels[4].text);
  missions::writeTimeLimit(*this, _time, kDog.levels[4]);
  missions::setTruckScriptEnabled(*this, _player, false);
  missions::setKinematic(*this, _player, true);
  anim = truckdog;
  hide(*this, truckcontrolls);
  show(*this, Dogcontrols);
  // The dog starts as part of the truck, so it is taken off its parent before it walks away.
  missions::detach(*this, truckdog);
  missions::enableChildCollider(*this, truckdog);
  // The opposite of the truck's setting: physics now moves the dog, which therefore needs the
  // child collider enabled above to stand on the ground.
  missions::setKinematic(*this, truckdog, false);
  missions::enableWalker(*this, truckdog);
  show(*this, truckdog);
  missions::showFollowCamera(*this, _targetLionCam);
  missions::followTarget(*this, _targetLionCam, truckdog);
  hide(*this, vxcCamera);
}

void DogManager::_upmoveLion() {
  // The walker's _downstate is the rear-up and its `up` is the return to idle; matching them to
  // the buttons by name would swap the two.
  missions::walkerAction(*this, anim, &Human_Controller1::_downstate);
}

void DogManager::_idle() {
  missions::walkerAction(*this, anim, &Human_Controller1::up);
}

void DogManager::_kickLion() {
  missions::walkerAction(*this, anim, &Human_Controller1::Kick);
}

void DogManager::waitforback() {
  show(*this, back);
}

RC_REGISTER_COMPONENT(DogManager, [](auto& k) {
  k.field("_levels", &DogManager::_levels);
  k.field("_player", &DogManager::_player);
  k.field("_type", &DogManager::_type);
  k.field("_time", &DogManager::_time);
  k.field("_target", &DogManager::_target);
  k.field("_assighntargets", &DogManager::_assighntargets);
  k.field("_targetLionCam", &DogManager::_targetLionCam);
  k.field("back", &DogManager::back);
  k.field("vxcCamera", &DogManager::vxcCamera);
  k.field("anim", &DogManager::anim);
  k.field("firstdog", &DogManager::firstdog);
  k.field("truckdog", &DogManager::truckdog);
  k.field("truckcontrolls", &DogManager::truckcontrolls);
  k.field("Dogcontrols", &DogManager::Dogcontrols);
  k.field("backk", &DogManager::backk);
  k.field("truckdesti", &DogManager::truckdesti);
  k.field("leve4dog", &DogManager::leve4dog);
  k.field("truckdesti2", &DogManager::truckdesti2);
  k.field("arrowlevel5", &DogManager::arrowlevel5);
  k.operation("_upmoveLion", &DogManager::_upmoveLion);
  k.operation("_idle", &DogManager::_idle);
  k.operation("_kickLion", &DogManager::_kickLion);
  k.operation("waitforback", &DogManager::waitforback);
});
