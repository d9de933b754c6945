/*
 * Runs the five lion levels. On start it reads the stored level, enters that level's group and
 * hands over to one of five steps, each of which sets the mission text and time limit and arranges
 * the arrow, lions and cage door as that level needs. The steps also choose `anim`, except level
 * 2, and the button operations act on whatever it refers to when they are pressed. Level 3 is the
 * one played on foot, so it alone swaps the controls and cameras and schedules `waitforback`.
 */
#include "missions/LionManager.h"

#include "characters/Human_Controller1.h"
#include "missions/TypingText.h"
#include "missions/mission_steps.h"
#include "platform/anim/animation.h"
#include "platform/core/game_object.h"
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
// A constexpr reference can bind only to an object with static storage, so the mode's definition
// outlives every script that reads it.
constexpr const AnimalMode& kLion = animalMode(AnimalModeId::Lion);
}  // namespace

void LionManager::onStart() {
  // A level that cannot be set up still gets its cage: the per-level step shows it first,
  // whatever the stored level.
  std::optional<int32_t> level = missions::storedLevel(*this, kLion.levelKey);
  // The two failures part ways here: without a stored level the per-level step still runs, while a
  // level that was read but cannot be entered ends the set-up.
  if (level && !missions::enterLevel(*this, _levels, _player, *level)) return;
  _textoflevel();
}

void LionManager::_textoflevel() {
  show(*this, cage1);
  // The level is read from the settings again, not passed in. The steps are listed from level 1
  // up, while the briefs inside them count from 0, so level 3 uses `levels[2]`.
  missions::runLevelStep(*this, engine().settings().getInt(kLion.levelKey),
                         {&LionManager::level1, &LionManager::level2, &LionManager::level3,
                          &LionManager::level4, &LionManager::level5});
}

void LionManager::setCageAnimator(bool enabled) {
  engine::GameObject* cage = wired(cage1);
  if (!cage) return;
  if (auto* door = cage->getComponent<engine::Animator>()) {
    // Disabling leaves "doorOpen" as it was; the flag is set only when the Animator has just been
    // enabled.
    door->setEnabled(enabled);
    if (enabled) door->setBool("doorOpen", true);
  } else {
    missions::reportProblem(*this, "cage1 " + cage->path() + " has no Animator for its door");
  }
}

// At the wheel, off to the jungle.
void LionManager::level1() {
  missions::showText(*this, _type, kLion.levels[0].text);
  missions::writeTimeLimit(*this, _time, kLion.levels[0]);
  // Arrow targets skip level 3, which hides the arrow: levels 1, 2, 4 and 5 use indices 0, 1, 2
  // and 3.
  missions::pointArrow(*this, _target, _assighntargets, 0);
  anim = firstlion;
}

// At the wheel with the lion in the truck; the action buttons keep the scene's animal.
void LionManager::level2() {
  missions::showText(*this, _type, kLion.levels[1].text);
  missions::writeTimeLimit(*this, _time, kLion.levels[1]);
  setCageAnimator(false);
  missions::pointArrow(*this, _target, _assighntargets, 1);
  show(*this, trucklion);
}

// On foot: the lion walks from the truck into its open cage, still the truck's child.
void LionManager::level3() {
  hide(*this, backk);
  show(*this, arrowlevel3);
  missions::showText(*this, _type, kLion.levels[2].text);
  setCageAnimator(true);
  missions::writeTimeLimit(*this, _time, kLion.levels[2]);
  missions::setTruckScriptEnabled(*this, _player, false);
  // A kinematic body is not moved by forces or collisions, so the truck holds still while the
  // lion, made non-kinematic below, walks out of it.
  missions::setKinematic(*this, _player, true);
  // The call is made by name, so this string must match the operation registered at the end of the
  // file.
  invoke("waitforback", kBackDelay);
  missions::setKinematic(*this, trucklion, false);
  anim = trucklion;
  hide(*this, truckcontrolls);
  show(*this, lioncontrols);
  show(*this, trucklion);
  missions::hideArrow(*this, _target);
  missions::enableWalker(*this, trucklion);
  hide(*this, vxcCamera);
  missions::showFollowCamera(*this, _targetLionCam);
  missions::followTarget(*this, _targetLionCam, trucklion);
}

// At the wheel, to fetch the unwell lion from the zoo.
void LionManager::level4() {
  missions::showText(*this, _type, kLion.levels[3].text);
  missions::writeTimeLimit(*this, _time, kLion.levels[3]);
  missions::pointArrow(*this, _target, _assighntargets, 2);
  anim = secondlion;
}

// At the wheel with the unwell lion in the truck, its trigger component off.
void LionManager::level5() {
  hide(*this, backk);
  anim = trucklion2;
  // Unlike level 3, the truck's kinematic flag, the controls and the cameras are left alone,
  // because this level is driven.
  missions::setTruckScriptEnabled(*this, _player, false);
  missions::showText(*this, _type, kLion.levels[4].text);
  missions::writeTimeLimit(*this, _time, kLion.levels[4]);
  missions::pointArrow(*this, _target, _assighntargets, 3);
  setCageAnimator(false);
  show(*this, trucklion2);
}

// Rear-up runs the walker's `_downstate` and idle runs its `up`, the same pairing the herd scripts
// use.
void LionManager::_upmoveLion() {
  missions::walkerAction(*this, anim, &Human_Controller1::_downstate);
}

void LionManager::_idle() {
  missions::walkerAction(*this, anim, &Human_Controller1::up);
}

void LionManager::_kickLion() {
  missions::walkerAction(*this, anim, &Human_Controller1::Kick);
}

void LionManager::waitforback() {
  show(*this, back);
}

RC_REGISTER_COMPONENT(LionManager, [](auto& k) {
  k.field("_levels", &LionManager::_levels);
  k.field("_player", &LionManager::_player);
  k.field("_type", &LionManager::_type);
  k.field("_time", &LionManager::_time);
  k.field("_target", &LionManager::_target);
  k.field("_assighntargets", &LionManager::_assighntargets);
  k.field("_targetLionCam", &LionManager::_targetLionCam);
  k.field("back", &LionManager::back);
  k.field("vxcCamera", &LionManager::vxcCamera);
  k.field("anim", &LionManager::anim);
  k.field("cage1", &LionManager::cage1);
  k.field("firstlion", &LionManager::firstlion);
  k.field("secondlion", &LionManager::secondlion);
  k.field("trucklion", &LionManager::trucklion);
  k.field("trucklion2", &LionManager::trucklion2);
  k.field("truckcontrolls", &LionManager::truckcontrolls);
  k.field("lioncontrols", &LionManager::lioncontrols);
  k.field("arrowlevel3", &LionManager::arrowlevel3);
  k.field("backk", &LionManager::backk);
  k.operation("_upmoveLion", &LionManager::_upmoveLion);
  k.operation("_idle", &LionManager::_idle);
  k.operation("_kickLion", &LionManager::_kickLion);
  k.operation("waitforback", &LionManager::waitforback);
});
