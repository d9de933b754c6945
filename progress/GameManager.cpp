#include "progress/GameManager.h"

#include <string>

#include "characters/Human_Controller1.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/engine/engine.h"
#include "platform/render/camera.h"
#include "progress/LevelAnimals.h"
#include "progress/TimeCounter.h"
#include "progress/loading_volume.h"

namespace {

bool isNumberedLevel(int32_t level) {
  return level >= GameManager::kFirstLevel && level <= GameManager::kLastLevel;
}

// The loading volume takes an animal in as its own child. That parent is the plainest mark of a
// loaded animal: the retagged collider sits at a depth that depends on the kind of animal, and
// a walker may be off simply because the animal's turn has not come.
bool isLoaded(const engine::GameObject& animal) {
  const engine::GameObject* holder = animal.parent();
  return holder && holder->getComponent<LoadingVolume>();
}

}  // namespace

void GameManager::onCreate() {
  check = false;
  // The time scale belongs to the engine rather than the scene, so it is put back to 1 whatever it
  // was on entry.
  engine().time().setTimeScale(1);
  // The template waits inactive in the scene, as a store; its copy is the level's world.
  if (engine::GameObject* env = wired(_env)) scene()->adoptRoot(env->clone()).setActive(true);
  count = 0;
  percount = 0;
  _animalpicklevel();

  const int32_t level = engine().settings().getInt("LeveNo");
  engine().log().info(std::to_string(level));
  // A level outside the flow has no group or start point to use: nothing more is set up, so
  // the scene stays as laid out rather than reaching outside `_levels`.
  if (!isNumberedLevel(level)) {
    engine().log().error("GameManager on " + gameObject().path() + ": stored \"LeveNo\" " +
                         std::to_string(level) + " is not a level from 1 to 10; no level set up");
    return;
  }
  engine::GameObject* levels = wired(_levels);
  // Groups are children in level order, counted from 0: level 3 uses child 2. The range check
  // above also keeps a level of 0 from wrapping to a huge index.
  engine::GameObject* group = levels ? levels->child(static_cast<size_t>(level - 1)) : nullptr;
  if (levels && !group)
    engine().log().error("GameManager on " + gameObject().path() + ": _levels " + levels->path() +
                         " has no group for level " + std::to_string(level));
  if (group) {
    group->setActive(true);
    // The group's first child marks the start point, so the order of children in the scene
    // matters. If it or the truck is absent, the truck stays where it was laid out.
    engine::GameObject* start = group->child(0);
    engine::GameObject* truck = wired(_player);
    if (start && truck) {
      truck->setPosition(start->position());
      truck->setRotation(start->rotation());
    }
  }
  // The countdown and the settling wait start even when the level's group is missing.
  _levelsTime();
  startRoutine(waitchheck());
}

void GameManager::_animalpicklevel() {
  // Outside the numbered levels, totalcount keeps the value it had.
  if (isNumberedLevel(engine().settings().getInt("LeveNo"))) totalcount = 2;
}

void GameManager::_levelsTime() {
  TimeCounter* countdown = wired(_time);
  if (!countdown) return;
  countdown->StartTime();
  const int32_t level = engine().settings().getInt("LeveNo");
  if (level == 1 || level == 2)
    countdown->Minutes = 4;
  else if (level >= 3 && level <= 10)
    countdown->Minutes = 5;
}

// Until this routine has finished waiting, check stays false and onFrame makes no hand-over.
engine::Routine GameManager::waitchheck() {
  co_await engine::waitSeconds(kSettleSeconds);
  check = true;
}

void GameManager::onFrame() {
  if (!_levelanimal) _levelanimal.reset(engine().findActive("Animals"));
  if (!check) return;
  if (percount < 1 || percount > 4) return;
  engine::GameObject* holder = _levelanimal.get();
  auto* animals = holder ? holder->getComponent<LevelAnimals>() : nullptr;
  const auto index = static_cast<size_t>(percount);
  if (!animals || index >= animals->Animals.size() || !animals->Animals[index]) return;
  engine::GameObject& animal = *animals->Animals[index];
  if (engine::FollowCamera* camera = _maincam.get()) camera->setTarget(&animal);
  // After the last load the count no longer moves on, so it still names an animal in the truck;
  // walking that one would take it off with the steering meant for the truck.
  if (isLoaded(animal)) return;
  if (auto* walker = animal.getComponent<Human_Controller1>()) walker->setEnabled(true);
}

void GameManager::_pause() {
  // A scale of 0 stops game time; the operations that leave the pause each set it back to 1.
  engine().time().setTimeScale(0);
  if (engine::GameObject* panel = wired(_pausepannel)) panel->setActive(true);
}

void GameManager::_resume() {
  engine().time().setTimeScale(1);
  if (engine::GameObject* panel = wired(_pausepannel)) panel->setActive(false);
}

void GameManager::_restart() {
  // Restarting may come from the pause panel, when the time scale is still 0.
  engine().time().setTimeScale(1);
  engine().loadScene(scene()->name());
}

void GameManager::_home() {
  engine().time().setTimeScale(1);
  engine().loadScene("MainMenu");
}

void GameManager::Next() {
  engine().time().setTimeScale(1);
  engine::SettingsStore& settings = engine().settings();
  const int32_t level = settings.getInt("LeveNo");
  // Level 9 stores 10 and reloads this scene, whose onCreate reads the new number. Level 10, or a
  // number outside the flow, goes to level selection with the stored value unchanged.
  if (level >= kFirstLevel && level < kLastLevel) {
    settings.setInt("LeveNo", level + 1);
    settings.setInt("FireBase", level + 1);
    engine().loadScene(scene()->name());
  } else {
    engine().loadScene("LevelSelection");
  }
}

// Scene wiring finds fields and operations by these strings, so they must stay as they are even if
// a member is renamed; Next is already registered as "_Next".
RC_REGISTER_COMPONENT(GameManager, [](auto& k) {
  k.field("_levels", &GameManager::_levels);
  k.field("_player", &GameManager::_player);
  k.field("_pausepannel", &GameManager::_pausepannel);
  k.field("_levelanimal", &GameManager::_levelanimal);
  k.field("_maincam", &GameManager::_maincam);
  k.field("_env", &GameManager::_env);
  k.field("_time", &GameManager::_time);
  k.operation("_pause", &GameManager::_pause);
  k.operation("_resume", &GameManager::_resume);
  k.operation("_restart", &GameManager::_restart);
  k.operation("_home", &GameManager::_home);
  k.operation("_Next", &GameManager::Next);
});
