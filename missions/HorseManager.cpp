/*
 * Prepares the scene for the stored horse level and runs the rear-up and kick buttons with their
 * cooldowns. onStart resets the time scale, enters the level and hands over to the matching level
 * step. Levels 2, 4 and 5 are played on foot and move camera and controls to a horse; levels 1 and
 * 3 are driven. The steps and the buttons meet in `anim`, the animal that receives the actions. A
 * press also rests its button, and a routine wakes it after the cooldown.
 */
#include "missions/HorseManager.h"

#include "characters/Human_Controller1.h"
#include "missions/TypingText.h"
#include "missions/mission_steps.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/settings.h"
#include "platform/engine/engine.h"
#include "platform/render/camera.h"
#include "platform/ui/button.h"
#include "progress/TimeCounter.h"
#include "triggers/ArrowTarget.h"
#include "triggers/wired_switches.h"

using triggers::hide;
using triggers::show;

namespace {
constexpr const AnimalMode& kHorse = animalMode(AnimalModeId::Horse);
}

void HorseManager::onStart() {
  // The scale is global and outlives a scene, so a slowed or stopped value could carry over into
  // this one. It is set ahead of the early return and so holds even when no level can be entered.
  engine().time().setTimeScale(1);
  std::optional<int32_t> level = missions::storedLevel(*this, kHorse.levelKey);
  if (!level || !missions::enterLevel(*this, _levels, _player, *level)) return;
  _textoflevel();
}

void HorseManager::_textoflevel() {
  // The position in this list is the level number less one: level 4's step is the fourth entry. A
  // new step has to go in at its place.
  missions::runLevelStep(*this, engine().settings().getInt(kHorse.levelKey),
                         {&HorseManager::level1, &HorseManager::level2, &HorseManager::level3,
                          &HorseManager::level4, &HorseManager::level5});
}

// At the wheel: the cameras, controls and bodies stay as the scene lays them out.
void HorseManager::level1() {
  missions::showText(*this, _type, kHorse.levels[0].text);
  missions::writeTimeLimit(*this, _time, kHorse.levels[0]);
  missions::pointArrow(*this, _target, _assighntargets, 0);
  anim = _1sthorse;
}

// On foot with the second horse; the first already stands in the truck.
void HorseManager::level2() {
  // Two fields are in play: the camera follows `_2ndhorse`, while the buttons act on
  // `_2ndlevelhorse`. Rewiring one does not change the other.
  missions::followTarget(*this, _targethorse, _2ndhorse);
  anim = _2ndlevelhorse;
  hide(*this, backk);
  missions::showText(*this, _type, kHorse.levels[1].text);
  missions::writeTimeLimit(*this, _time, kHorse.levels[1]);
  missions::hideArrow(*this, _target);
  missions::showFollowCamera(*this, _targethorse);
  hide(*this, vxccam);
  // The truck is reached through `_player` here, but through `truck` in levels 4 and 5.
  missions::setKinematic(*this, _player, true);
  show(*this, _1sthorsetruck);
  show(*this, destination);
  show(*this, animalcontrolls);
  hide(*this, truckcontrolls);
  invoke("waitforback", kBackDelay);
}

// At the wheel with both horses loaded; the action buttons keep the scene's animal.
void HorseManager::level3() {
  show(*this, _1sthorsetruck);
  show(*this, _2ndhorsetruck);
  missions::showText(*this, _type, kHorse.levels[2].text);
  missions::writeTimeLimit(*this, _time, kHorse.levels[2]);
  // The second arrow target; level 1 points at the first, index 0.
  missions::pointArrow(*this, _target, _assighntargets, 1);
}

// On foot: the first horse leaves the truck for the farm.
void HorseManager::level4() {
  hideCoatButtons();
  // These three calls turn a horse that was cargo into a walking one: its collider touches the
  // ground, its walker takes the actions, and its body is handed to physics. Without the collider,
  // the body would have nothing to stand on.
  missions::enableChildCollider(*this, _1sthorsetruck);
  missions::enableWalker(*this, _1sthorsetruck);
  missions::setKinematic(*this, _1sthorsetruck, false);
  hide(*this, backk);
  show(*this, horsearrowlevel4);
  // Together with the kinematic setting further down, this parks the truck: neither the controls
  // nor a bump from the horse moves it.
  missions::setTruckScriptEnabled(*this, truck, false);
  anim = _1sthorsetruck;
  missions::showText(*this, _type, kHorse.levels[3].text);
  show(*this, _1sthorsetruck);
  missions::writeTimeLimit(*this, _time, kHorse.levels[3]);
  // The second horse stays visible in the truck, waiting for its own turn in level 5.
  show(*this, _2ndhorsetruck);
  missions::hideArrow(*this, _target);
  hide(*this, truckcontrolls);
  show(*this, animalcontrolls);
  missions::followTarget(*this, _targethorse, _1sthorsetruck);
  invoke("waitforback", kBackDelay);
  missions::setKinematic(*this, truck, true);
  hide(*this, vxccam);
  missions::showFollowCamera(*this, _targethorse);
  // Ends the horse's tie to the truck, so that it moves on its own from here.
  missions::detach(*this, _1sthorsetruck);
}

// On foot: the second horse follows the first into the farm.
void HorseManager::level5() {
  hideCoatButtons();
  hide(*this, backk);
  // The buttons, the camera, the collider, the walker, the body and the detaching all name
  // `_2ndhorsetruck` in this step; changing the horse means changing each of them.
  anim = _2ndhorsetruck;
  show(*this, horsearrowlevel5);
  missions::setTruckScriptEnabled(*this, truck, false);
  missions::followTarget(*this, _targethorse, _2ndhorsetruck);
  missions::showText(*this, _type, kHorse.levels[4].text);
  // The first horse had its walk in level 4, so the truck now shows the second one alone.
  hide(*this, _1sthorsetruck);
  missions::writeTimeLimit(*this, _time, kHorse.levels[4]);
  show(*this, _2ndhorsetruck);
  missions::hideArrow(*this, _target);
  hide(*this, truckcontrolls);
  show(*this, animalcontrolls);
  missions::enableChildCollider(*this, _2ndhorsetruck);
  missions::enableWalker(*this, _2ndhorsetruck);
  missions::setKinematic(*this, _2ndhorsetruck, false);
  // Delayed calls go by name, so this text must stay equal to the operation's registered name.
  invoke("waitforback", kBackDelay);
  invoke("wait11", kBackDelay);
  missions::setKinematic(*this, truck, true);
  hide(*this, vxccam);
  missions::showFollowCamera(*this, _targethorse);
  missions::detach(*this, _2ndhorsetruck);
}

void HorseManager::hideCoatButtons() {
  // Entries that are empty or whose object is gone are skipped, so the list may have gaps.
  for (const engine::ObjectRef& button : _colorbtn)
    if (engine::GameObject* b = button.get()) b->setActive(false);
}

void HorseManager::_upmovehorse() {
  // The action comes before the button is looked up, so a missing button costs the cooldown but
  // not the rear-up.
  missions::walkerAction(*this, anim, &Human_Controller1::_downstate);
  if (engine::Button* button = restButton(upbtn))
    startRoutine(waitforupbuttton(engine::Ref<engine::Button>(button)));
}

void HorseManager::_idle() {
  missions::walkerAction(*this, anim, &Human_Controller1::up);
}

void HorseManager::_kickhorse() {
  missions::walkerAction(*this, anim, &Human_Controller1::Kick);
  if (engine::Button* button = restButton(kickbtn))
    startRoutine(waitforkickbuttton(engine::Ref<engine::Button>(button)));
}

// Disables the button in `holder` and returns it, or returns null when there is none to rest. The
// caller must then start the routine that enables it again, or the button stays dead. `holder` has
// to be the member itself and not a copy, because fieldKey finds the field's name from its
// address.
engine::Button* HorseManager::restButton(const engine::ObjectRef& holder) {
  engine::GameObject* o = wired(holder);
  if (!o) return nullptr;
  auto* button = o->getComponent<engine::Button>();
  if (!button) {
    missions::reportProblem(*this, fieldKey(&holder) + " " + o->path() + " has no Button");
    return nullptr;
  }
  button->interactable = false;
  return button;
}

// The handle is taken by value, so the suspended routine keeps its own. It is resolved after the
// wait, since the button may have been destroyed meanwhile; a raw pointer could dangle by then.
engine::Routine HorseManager::waitforupbuttton(engine::Ref<engine::Button> button) {
  co_await engine::waitSeconds(kUpCooldown);
  if (engine::Button* b = button.get()) b->interactable = true;
}

// Kick and rear-up rest separately: pressing one leaves the other usable. A resting button takes
// no clicks, so its waits do not pile up.
engine::Routine HorseManager::waitforkickbuttton(engine::Ref<engine::Button> button) {
  co_await engine::waitSeconds(kKickCooldown);
  if (engine::Button* b = button.get()) b->interactable = true;
}

void HorseManager::waitforback() {
  show(*this, back);
}

void HorseManager::wait11() {
  missions::enableWalker(*this, _1sthorsetruck);
}

// The texts are the keys by which scenes bind fields and buttons, so they must stay as they are
// even if a member is renamed. `waitforback` and `wait11` are listed for the delayed calls of the
// level steps.
RC_REGISTER_COMPONENT(HorseManager, [](auto& k) {
  k.field("_levels", &HorseManager::_levels);
  k.field("_player", &HorseManager::_player);
  k.field("_type", &HorseManager::_type);
  k.field("_time", &HorseManager::_time);
  k.field("_target", &HorseManager::_target);
  k.field("_assighntargets", &HorseManager::_assighntargets);
  k.field("_2ndhorse", &HorseManager::_2ndhorse);
  k.field("truck", &HorseManager::truck);
  k.field("animalcontrolls", &HorseManager::animalcontrolls);
  k.field("truckcontrolls", &HorseManager::truckcontrolls);
  k.field("vxccam", &HorseManager::vxccam);
  k.field("_targethorse", &HorseManager::_targethorse);
  k.field("_1sthorsetruck", &HorseManager::_1sthorsetruck);
  k.field("_2ndhorsetruck", &HorseManager::_2ndhorsetruck);
  k.field("destination", &HorseManager::destination);
  k.field("back", &HorseManager::back);
  k.field("_1sthorse", &HorseManager::_1sthorse);
  k.field("_2ndlevelhorse", &HorseManager::_2ndlevelhorse);
  k.field("anim", &HorseManager::anim);
  k.field("upbtn", &HorseManager::upbtn);
  k.field("kickbtn", &HorseManager::kickbtn);
  k.field("horsearrowlevel4", &HorseManager::horsearrowlevel4);
  k.field("horsearrowlevel5", &HorseManager::horsearrowlevel5);
  k.field("backk", &HorseManager::backk);
  k.field("_colorbtn", &HorseManager::_colorbtn);
  k.field("_dog", &HorseManager::_dog);
  k.field("attackbtn", &HorseManager::attackbtn);
  k.field("upbtns", &HorseManager::upbtns);
  k.operation("_upmovehorse", &HorseManager::_upmovehorse);
  k.operation("_idle", &HorseManager::_idle);
  k.operation("_kickhorse", &HorseManager::_kickhorse);
  k.operation("waitforback", &HorseManager::waitforback);
  k.operation("wait11", &HorseManager::wait11);
});
