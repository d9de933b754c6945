#include "triggers/playerscript.h"

#include <optional>
#include <string>

#include "analytics/CustomAnalytics.h"
#include "characters/Human_Controller1.h"
#include "platform/anim/animation.h"
#include "platform/audio/audio.h"
#include "platform/core/registry.h"
#include "platform/core/settings.h"
#include "platform/engine/engine.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/ui/image.h"
#include "platform/vehicle/waypoint_mover.h"
#include "progress/LevelAnimals.h"
#include "progress/animal_modes.h"
#include "triggers/wired_switches.h"

using triggers::hide;
using triggers::show;

namespace {
// One step of a parking stay: fills the bar a step at a time, true once it is full. A missing
// bar never fills, so the stay never completes.
bool parkingBarFull(engine::Image* bar) {
  if (!bar) return false;
  float fill = bar->fillAmount();
  if (fill < 1) {
    bar->setFillAmount(fill + playerscript::kParkingStep);
    return false;
  }
  return true;
}
}  // namespace

const engine::ObjectRef* playerscript::modeControls(const AnimalMode& mode) const {
  return &ofMode(mode.id);
}

void playerscript::onCreate() {
  // The walking controls of the first mode whose flag is set; with no mode chosen the scene's
  // own wiring stays.
  // An unwired set of the mode is named here and leaves the scene's wiring in place; taking
  // it would only be reported later, at parking, under `animalcontroller`.
  if (const AnimalMode* mode = activeMode(engine().settings())) {
    const engine::ObjectRef& controls = *modeControls(*mode);
    if (wired(controls)) animalcontroller = controls;
  }
  body_.reset(gameObject().getComponent<engine::RigidBody>());
}

void playerscript::onStart() {
  startRoutine(wait());
  for (const AnimalMode& mode : kAnimalModes) {
    if (!mode.nextDestinationOnCube || !isModeOn(engine().settings(), mode)) continue;
    engine::GameObject* point = wired(_nextdestipoint);
    engine::GameObject* cube = wired(_cube);
    if (point && cube) {
      point->setPosition(cube->position());
      point->setRotation(cube->rotation());
    }
  }
}

engine::Routine playerscript::wait() {
  // Real time: the camera finds the animal even while the level starts paused.
  co_await engine::waitRealSeconds(kHandOverDelay);
  if (!findFirstAnimal("the camera hand-over")) co_return;
  engine::GameObject* cam = wired(maincam);
  if (!cam) co_return;
  if (auto* follow = cam->getComponent<engine::FollowCamera>())
    follow->target = _sheep;
  else
    reportOnce("maincam " + cam->path() + " has no FollowCamera to point at the animal");
}

bool playerscript::findFirstAnimal(std::string_view why) {
  std::string problem;
  engine::GameObject* holder = engine().findActive("Animals");
  LevelAnimals* list = holder ? holder->getComponent<LevelAnimals>() : nullptr;
  if (!holder) {
    problem = "no active object named \"Animals\"";
  } else if (!list) {
    problem = "\"Animals\" (" + holder->path() + ") has no LevelAnimals";
  } else if (list->Animals.empty() || !list->Animals.front()) {
    problem = "the LevelAnimals list of \"Animals\" (" + holder->path() + ") has no first animal";
  }
  if (!problem.empty()) {
    // A "park1" volume asks every physics step: one line for each need while it stays missing.
    if (holderReported_.emplace(why).second)
      engine().log().error(kindName() + " on " + gameObject().path() + ": " + problem +
                           ", skipping " + std::string(why));
    return false;
  }
  holderReported_.clear();
  _1stanimal.reset(holder);
  _sheep = list->Animals.front();
  return true;
}

void playerscript::reportOnce(const std::string& problem) {
  if (!reported_.insert(problem).second) return;
  engine().log().error(kindName() + " on " + gameObject().path() + ": " + problem);
}

engine::RigidBody* playerscript::truckBody() {
  if (!body_) body_.reset(gameObject().getComponent<engine::RigidBody>());
  return body_.get();
}

void playerscript::setTruckKinematic(bool kinematic) {
  if (engine::RigidBody* body = truckBody())
    body->setKinematic(kinematic);
  else
    reportOnce("the truck has no RigidBody to hold or release");
}

void playerscript::holdTruck(engine::GameObject& volume) {
  show(*this, parkingimgg);
  if (engine::Image* bar = _parkingimg.get()) bar->gameObject().setActive(true);
  volume.setParent(nullptr);
  hide(*this, truckcontrol);
  if (engine::GameObject* park = engine().findActive("Park")) park->destroy();
  setTruckKinematic(true);
}

void playerscript::onTriggerStay(engine::Collider& other) {
  engine::GameObject& volume = other.gameObject();
  // A used parking volume is on its way out; the truck's other colliders still report it in
  // this step and must not hold the truck again.
  if (volume.destroyPending()) return;
  if (volume.compareTag("parking")) {
    holdTruck(volume);
    if (!parkingBarFull(wired(_parkingimg))) return;
    completeParking(volume);
  }
  if (volume.compareTag("park1")) {
    // With no animal to hand over to, the step does nothing at all: holding the truck or
    // filling the bar would end in a hand-over to nobody, with the truck stuck for good.
    if (!findFirstAnimal("this \"park1\" step")) return;
    holdTruck(volume);
    if (!parkingBarFull(wired(_parkingimg))) return;
    completePark1();
  }
}

void playerscript::handOverToAnimal() {
  setTruckKinematic(false);
  hide(*this, backk);
  if (engine::Image* bar = wired(_parkingimg)) bar->gameObject().setActive(false);
  hide(*this, parkingimgg);
  show(*this, _back);
  hide(*this, _vxcCam);
  show(*this, maincam);
  show(*this, animalcontroller);
}

void playerscript::completeParking(engine::GameObject& volume) {
  handOverToAnimal();
  if (engine::Image* bar = wired(_parkingimg)) bar->setFillAmount(0);

  // Each mode's rules, in the table's order: a later mode's step may undo an earlier one's
  // when a damaged store has two flags set.
  engine::SettingsStore& settings = engine().settings();
  bool revealNext = true;
  for (const AnimalMode& mode : kAnimalModes) {
    const std::optional<int32_t> above = mode.parking.holdsNextAbove;
    if (above && isModeOn(settings, mode) && levelOf(settings, mode) > *above) revealNext = false;
  }
  if (revealNext) show(*this, _nextdestipoint);
  for (const AnimalMode& mode : kAnimalModes) {
    const ParkingRules& rules = mode.parking;
    if (rules.opensDoorAt && levelOf(settings, mode) == *rules.opensDoorAt) openDoor();
    if (!isModeOn(settings, mode)) continue;
    const int32_t level = levelOf(settings, mode);
    if (rules.releasesAnimalAt == level) {
      releaseAnimal();
      hide(*this, _nextdestipoint);
    } else if (rules.revealsNextAt == level) {
      show(*this, _nextdestipoint);
    }
  }
  letAnimalWalk();
  volume.destroy();
}

void playerscript::openDoor() {
  if (engine::Animator* door = wired(_door)) {
    door->setEnabled(true);
    door->setBool("doorOpen", true);
  }
}

void playerscript::completePark1() {
  handOverToAnimal();
  // Unlike a "parking" completion, the animal's body is let go before its collider and
  // walker come on.
  if (engine::GameObject* animal = wired(_sheep)) animal->setParent(nullptr);
  releaseAnimalBody();
  enableAnimalCollider();
  enableAnimalWalker();
}

void playerscript::releaseAnimal() {
  engine::GameObject* animal = wired(_sheep);
  if (!animal) return;
  // It stays where it stood in the bed; the player walks it down the ramp.
  animal->setParent(nullptr);
  enableAnimalCollider();
}

void playerscript::letAnimalWalk() {
  enableAnimalWalker();
  releaseAnimalBody();
}

template <class T>
T* playerscript::animalPart(engine::GameObject& animal, engine::GameObject* part,
                            std::string_view what, std::string_view use) {
  if (T* found = part ? part->getComponent<T>() : nullptr) return found;
  reportOnce("_sheep " + animal.path() + " has no " + std::string(what) + " to " +
             std::string(use));
  return nullptr;
}

void playerscript::enableAnimalCollider() {
  engine::GameObject* animal = wired(_sheep);
  if (!animal) return;
  if (auto* mesh = animalPart<engine::MeshCollider>(*animal, animal->child(0),
                                                    "MeshCollider on child 0", "enable"))
    mesh->setEnabled(true);
}

void playerscript::enableAnimalWalker() {
  engine::GameObject* animal = wired(_sheep);
  if (!animal) return;
  if (auto* walker = animalPart<Human_Controller1>(*animal, animal, "Human_Controller1", "enable"))
    walker->setEnabled(true);
}

void playerscript::releaseAnimalBody() {
  engine::GameObject* animal = wired(_sheep);
  if (!animal) return;
  if (auto* body = animalPart<engine::RigidBody>(*animal, animal, "RigidBody", "release"))
    body->setKinematic(false);
}

void playerscript::onTriggerEnter(engine::Collider& other) {
  if (!other.gameObject().compareTag("Finish") || levelEnded_) return;
  levelEnded_ = true;
  engine().time().setTimeScale(0);
  // Every mode whose flag is set opens its next level, up to the mode's bound.
  engine::SettingsStore& settings = engine().settings();
  for (const AnimalMode& mode : kAnimalModes) {
    if (!isModeOn(settings, mode)) continue;
    if (levelOf(settings, mode) > mode.finishUnlockBound) continue;
    unlockNext(settings, mode);
  }
  show(*this, LevelComplete);
  recordGameplayEvent("GamePlay_Success_level");
  disableListener();
}

void playerscript::onCollisionEnter(const engine::Collision& collision) {
  if (!collision.collider) return;
  engine::GameObject& touched = collision.gameObject();
  if (touched.compareTag("Fail") && !levelEnded_) {
    disableListener();
    failLevel();
  }
  if (touched.compareTag("traffic")) {
    engine::GameObject* car = touched.parent();
    auto* mover = car ? car->getComponent<engine::WaypointMover>() : nullptr;
    if (mover)
      mover->pause();
    else
      reportOnce("traffic car " + touched.path() + " has no WaypointMover on its parent to stop");
    if (engine::GameObject* marker = touched.child(0)) marker->setActive(true);
    startRoutine(waitfail());
  }
}

engine::Routine playerscript::waitfail() {
  co_await engine::waitSeconds(kTrafficFailDelay);
  if (levelEnded_) co_return;
  failLevel();
}

void playerscript::failLevel() {
  levelEnded_ = true;
  show(*this, levelfail);
  recordGameplayEvent("GamePlay_Fail_level");
  engine().time().setTimeScale(0);
}

void playerscript::disableListener() {
  for (engine::Component* c : scene()->components()) {
    auto* listener = dynamic_cast<engine::AudioListener*>(c);
    if (listener && listener->isActiveAndEnabled()) {
      listener->setEnabled(false);
      return;
    }
  }
}

RC_REGISTER_COMPONENT(playerscript, [](auto& k) {
  k.field("_parkingimg", &playerscript::_parkingimg);
  k.field("_back", &playerscript::_back);
  k.field("_sheep", &playerscript::_sheep);
  k.field("_vxcCam", &playerscript::_vxcCam);
  k.field("maincam", &playerscript::maincam);
  k.field("truckcontrol", &playerscript::truckcontrol);
  k.field("animalcontroller", &playerscript::animalcontroller);
  k.field("_nextdestipoint", &playerscript::_nextdestipoint);
  k.field("LevelComplete", &playerscript::LevelComplete);
  k.field("levelfail", &playerscript::levelfail);
  k.field("_1stanimal", &playerscript::_1stanimal);
  k.field("_cube", &playerscript::_cube);
  playerscript::declareModeFields(k, &AnimalMode::controlsField);
  k.field("_door", &playerscript::_door);
  k.field("parkingimgg", &playerscript::parkingimgg);
  k.field("backk", &playerscript::backk);
});
