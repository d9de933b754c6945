// The numbered levels: the manager's level set-up, its settling gate and buttons, and the
// loading volume that takes the level's two animals into the truck.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/Human_Controller1.h"
#include "platform/anim/animation.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/text.h"
#include "progress/FarmRunUnlock.h"
#include "progress/GameManager.h"
#include "progress/LevelAnimals.h"
#include "progress/TimeCounter.h"
#include "tests/truck/trigger_scene.h"
#include "triggers/detectanimal1.h"
#include "triggers/playerscript.h"

namespace {

using engine::GameObject;
using engine::Vec3;

// The constructor builds and wires everything but leaves start() to the test, so values and
// references can still be changed in between. The pointers below are borrowed from the scene's
// objects; nothing here deletes them.
struct NumberedScene : trigger_test::TriggerScene {
  explicit NumberedScene(int level) {
    // The counters are static and outlive a scene. Starting two of them at 7 shows that set-up
    // really zeroes them, instead of passing on a leftover 0.
    GameManager::count = 7;
    GameManager::percount = 7;
    GameManager::totalcount = 0;
    set("LeveNo", level);
    env = &object("EnvTemplate", nullptr, "Untagged", false);
    object("Road", env);
    levels = &object("Levels");
    for (int n = 1; n <= 10; ++n) {
      // Groups start inactive, so an active one can only come from set-up. Group n is child n - 1
      // of Levels, and its Start is child 0.
      GameObject& group = object("Level" + std::to_string(n), levels, "Untagged", false);
      GameObject& start = object("Start", &group);
      // Each start has its own place and heading, so taking the wrong group shows up: level 3
      // gives x = 30 and a yaw of 27. No start shares the truck's initial x of 1.
      start.setPosition({10.0f * n, 0, -3});
      start.setRotation(engine::Quat::fromYaw(9.0f * n));
    }
    truck = &object("Truck");
    truck->setPosition({1, 0, 1});
    pause = &object("PausePanel", nullptr, "Untagged", false);
    camera = &object("MainCam").addComponent<engine::FollowCamera>();
    countdown = &object("Timer").addComponent<TimeCounter>();
    countdown->Seconds = 30;
    countdown->TimerText = &object("TimerText").addComponent<engine::Text>();
    manager = &object("GameManager").addComponent<GameManager>();
    manager->_levels = levels;
    manager->_player = truck;
    manager->_pausepannel = pause;
    manager->_maincam = camera;
    manager->_env = env;
    manager->_time = countdown;
  }

  /// The animal holder with two walking animals, each with its collider on child 0.
  void addAnimals() {
    GameObject& holder = object("Animals");
    // List order is the animal index that percount selects: Horse is 0 and Cow is 1, and walkers
    // keeps the same order.
    auto& list = holder.addComponent<LevelAnimals>();
    for (const char* name : {"Horse", "Cow"}) {
      GameObject& animal = object(name);
      walkers.push_back(&animal.addComponent<Human_Controller1>());
      // Switched off here, so that a walker found enabled later was enabled by the manager.
      walkers.back()->setEnabled(false);
      list.Animals.emplace_back(&animal);
    }
  }

  GameObject *env, *levels, *truck, *pause;
  engine::FollowCamera* camera;
  TimeCounter* countdown;
  GameManager* manager;
  std::vector<Human_Controller1*> walkers;
};

TEST(NumberedLevel, SetUpActivatesTheGroupPlacesTheTruckAndStartsTheCountdown) {
  struct Case {
    int level;
    float minutes;
  };
  // Levels 1 and 2 get four minutes, and the sampled levels from 3 up get five. Cases 2 and 3 sit
  // on either side of that change, and 1 and 10 are the ends of the range.
  for (Case c : {Case{1, 4}, Case{2, 4}, Case{3, 5}, Case{7, 5}, Case{10, 5}}) {
    SCOPED_TRACE(c.level);
    NumberedScene s(c.level);
    s.start();
    for (int n = 1; n <= 10; ++n)
      EXPECT_EQ(s.levels->child(n - 1)->activeSelf(), n == c.level) << "group " << n;
    GameObject& start = *s.levels->child(c.level - 1)->child(0);
    EXPECT_FLOAT_EQ(s.truck->position().x, start.position().x);
    EXPECT_NEAR(engine::angleBetween(s.truck->rotation(), start.rotation()), 0, 0.01f);
    EXPECT_EQ(s.countdown->Minutes, c.minutes);
    // Set-up writes only the minutes; the 30 seconds wired in the constructor stay.
    EXPECT_EQ(s.countdown->Seconds, 30);
    EXPECT_EQ(GameManager::totalcount, 2);
    EXPECT_EQ(GameManager::count, 0);
    EXPECT_EQ(GameManager::percount, 0);
    EXPECT_EQ(s.timeScale(), 1);
    // The copy of the environment template joins the scene as a root of its own.
    int copies = 0;
    // Only roots are looked at, so the expected 2 is the inactive template plus its copy. A copy
    // placed under some parent would leave the count at 1.
    for (auto& root : s.engine.scene().roots())
      copies += root->name() == "EnvTemplate";
    EXPECT_EQ(copies, 2);
    EXPECT_TRUE(s.log.errors().empty());
    // The first tick comes a second of game time later.
    s.run(0.9);
    EXPECT_EQ(s.countdown->Seconds, 30);
    s.run(0.2);
    EXPECT_EQ(s.countdown->Seconds, 29);
  }
}

TEST(NumberedLevel, ALevelOutsideTheFlowSetsUpNothingAfterTheCountersAndSaysWhich) {
  // 0 and 11 lie just outside the valid range at each end; -1 covers a negative stored value.
  for (int level : {0, 11, -1}) {
    SCOPED_TRACE(level);
    NumberedScene s(level);
    // A value that set-up would replace with 2. It must still be 5 afterwards while count drops
    // from 7 to 0, which pins the order: counters are reset first, then the level is checked.
    GameManager::totalcount = 5;
    s.start();
    for (auto& group : s.levels->children())
      EXPECT_FALSE(group->activeSelf());
    EXPECT_FLOAT_EQ(s.truck->position().x, 1);
    EXPECT_EQ(s.countdown->Minutes, 0);
    EXPECT_EQ(GameManager::totalcount, 5);
    EXPECT_EQ(GameManager::count, 0);
    // Comparing the whole list also proves that the message is logged once and that nothing else
    // is reported.
    EXPECT_EQ(s.log.errors(),
              std::vector<std::string>{"GameManager on /GameManager: stored \"LeveNo\" " +
                                       std::to_string(level) +
                                       " is not a level from 1 to 10; no level set up"});
    // Two seconds would be enough for a tick if the countdown had been started.
    s.run(2);
    EXPECT_EQ(s.countdown->Seconds, 30);
  }
}

TEST(NumberedLevel, CameraAndWalkerFollowTheAnimalCountOnlyAfterFourSecondsOfGameTime) {
  NumberedScene s(2);
  s.addAnimals();
  s.start();
  s.frame();
  // Must come after start(), because set-up zeroes percount. Index 1 selects the Cow, walkers[1].
  GameManager::percount = 1;
  s.run(3.5);
  EXPECT_EQ(s.camera->target.get(), nullptr);
  EXPECT_FALSE(s.walkers[1]->enabled());
  // Pausing holds the settling time back.
  s.manager->_pause();
  EXPECT_TRUE(s.pause->activeSelf());
  // If paused time counted, 3.5 + 2 seconds would already be past the four-second gate.
  s.run(2);
  EXPECT_FALSE(s.manager->settled());
  s.manager->_resume();
  EXPECT_FALSE(s.pause->activeSelf());
  // 3.5 + 0.6 = 4.1 seconds of unpaused time, just past the gate.
  s.run(0.6);
  EXPECT_EQ(s.camera->target.get(), &s.walkers[1]->gameObject());
  EXPECT_TRUE(s.walkers[1]->enabled());
  // It keeps the camera there even when something else retargets it.
  s.camera->setTarget(s.truck);
  // A single frame is enough to restore the target, so the manager has to keep applying it and not
  // only when percount changes.
  s.frame();
  EXPECT_EQ(s.camera->target.get(), &s.walkers[1]->gameObject());
}

TEST(NumberedLevel, TheFirstAnimalStaysAsTheSceneWiredIt) {
  NumberedScene s(1);
  s.addAnimals();
  s.camera->setTarget(s.truck);
  s.start();
  // Five seconds is past the gate, so what holds the manager back here is the index 0 and not the
  // settling time.
  s.run(5);
  EXPECT_EQ(s.camera->target.get(), s.truck);
  EXPECT_FALSE(s.walkers[0]->enabled());
}

// ---- the loading volume ---------------------------------------------------------------------

struct LoadingScene : NumberedScene {
  // Starts in the walking state: truck kinematic, walking objects active, driving objects
  // inactive. The last load flips each of these, so a test can tell a hand-over from no change.
  explicit LoadingScene(int level) : NumberedScene(level) {
    body = &truck->addComponent<engine::RigidBody>();
    body->isKinematic = true;
    truckScript = &truck->addComponent<playerscript>();
    vxcCam = &object("VxcCam", nullptr, "Untagged", false);
    mainCamObject = &object("FollowCam");
    back = &object("Back");
    walking = &object("WalkControls");
    driving = &object("DriveControls", nullptr, "Untagged", false);
    truckScript->_vxcCam = vxcCam;
    truckScript->maincam = mainCamObject;
    truckScript->_back = back;
    truckScript->animalcontroller = walking;
    truckScript->truckcontrol = driving;
    GameObject& volumeObject = object("LoadingVolume");
    marker = &volumeObject.addComponent<engine::MeshRenderer>();
    loader = &volumeObject.addComponent<detectanimal1>();
    arrows = &object("FirstArrow", nullptr, "Untagged", false);
    loader->_player = truckScript;
    loader->_nextarrows = arrows;
    // Destination n is stored at index n - 1, so level 3 must pick the entry at index 2,
    // "Destination3".
    for (int n = 1; n <= 10; ++n)
      loader->_nextdestinations.emplace_back(
          &object("Destination" + std::to_string(n), nullptr, "Untagged", false));
  }

  // The two ends of one animal: the root that carries the walker, clips and body, and the tagged
  // object whose collider enters the volume.
  struct Animal {
    GameObject* animal;
    GameObject* collider;
  };
  /// A walking animal whose tagged collider is its child ("animal") or grandchild ("animal1").
  Animal animal(const std::string& name, const std::string& tag) {
    GameObject& a = object(name);
    a.setPosition({5, 0, 5});
    a.addComponent<Human_Controller1>();
    auto& clips = a.addComponent<engine::Animation>();
    clips.clips = {"Walk", "Idle"};
    clips.clip = "Walk";
    a.addComponent<engine::RigidBody>();
    // With "animal1" an extra body object sits between root and collider, so the loader has to
    // climb two parents to reach the root instead of one.
    GameObject* holder = tag == "animal1" ? &object(name + "Body", &a) : &a;
    GameObject& collider = object(name + "Collider", holder, tag);
    collider.addComponent<engine::MeshCollider>();
    return {&a, &collider};
  }
  // Calls the handler directly, without a physics step. The call therefore arrives even when the
  // collider has been disabled, which the repeated-load test relies on.
  void enter(const Animal& a) {
    loader->onTriggerEnter(*a.collider->getComponent<engine::MeshCollider>());
  }

  engine::RigidBody* body;
  playerscript* truckScript;
  GameObject *vxcCam, *mainCamObject, *back, *walking, *driving, *arrows;
  engine::MeshRenderer* marker;
  detectanimal1* loader;
};

TEST(LoadingVolume, EachAnimalIsHeldAndTheLastHandsTheTruckBackWithTheDestination) {
  for (const char* secondTag : {"animal", "animal1"}) {
    SCOPED_TRACE(secondTag);
    LoadingScene s(3);
    auto first = s.animal("Horse", "animal");
    auto second = s.animal("Cow", secondTag);
    s.start();
    s.frame();

    s.enter(first);
    EXPECT_FALSE(s.marker->enabled());
    EXPECT_EQ(first.collider->tag(), "Untagged");
    EXPECT_FALSE(first.collider->getComponent<engine::MeshCollider>()->enabled());
    EXPECT_EQ(first.animal->parent(), &s.loader->gameObject());
    EXPECT_FLOAT_EQ(first.animal->position().x, 5);
    EXPECT_FALSE(first.animal->getComponent<Human_Controller1>()->enabled());
    EXPECT_EQ(first.animal->getComponent<engine::Animation>()->currentClip(), "Idle");
    EXPECT_TRUE(first.animal->getComponent<engine::RigidBody>()->isKinematic);
    EXPECT_EQ(GameManager::count, 1);
    EXPECT_EQ(GameManager::percount, 1);
    // One of two animals is in, so only the wired arrow appears; the cameras and the truck's body
    // must still be in the walking state.
    EXPECT_TRUE(s.arrows->activeSelf());
    EXPECT_FALSE(s.vxcCam->activeSelf());
    EXPECT_TRUE(s.body->isKinematic);

    s.enter(second);
    EXPECT_EQ(second.animal->parent(), &s.loader->gameObject());
    EXPECT_EQ(GameManager::count, 2);
    // count reaches totalcount (2), but percount stays at 1: there is no third animal to name, so
    // the index keeps pointing at the second.
    EXPECT_EQ(GameManager::percount, 1);
    EXPECT_TRUE(s.vxcCam->activeSelf());
    EXPECT_FALSE(s.mainCamObject->activeSelf());
    EXPECT_FALSE(s.back->activeSelf());
    EXPECT_FALSE(s.walking->activeSelf());
    EXPECT_TRUE(s.driving->activeSelf());
    EXPECT_FALSE(s.body->isKinematic);
    EXPECT_EQ(s.loader->_nextarrows.get()->name(), "Destination3");
    EXPECT_TRUE(s.loader->_nextarrows.get()->activeSelf());
    for (const std::string& e : s.log.errors())
      ADD_FAILURE() << e;
  }
}

// After the last load the manager's animal index still names the animal just loaded; the
// stick that now drives the truck must not walk it out of the bed, nor drop it to the ground.
TEST(LoadingVolume, TheLastAnimalLoadedStaysHeldWhileTheTruckIsDriven) {
  for (const char* secondTag : {"animal", "animal1"}) {
    SCOPED_TRACE(secondTag);
    LoadingScene s(3);
    auto first = s.animal("Horse", "animal");
    auto second = s.animal("Cow", secondTag);
    auto& list = s.object("Animals").addComponent<LevelAnimals>();
    // The list order has to match the loading order, since percount becomes 1 after the first load
    // and must then name the second animal.
    list.Animals = {engine::ObjectRef(first.animal), engine::ObjectRef(second.animal)};
    auto* secondWalker = second.animal->getComponent<Human_Controller1>();
    secondWalker->moveSpeed = 3;
    secondWalker->setEnabled(false);
    s.start();
    // Gets past the four-second gate, so the manager is acting on the animal index from here on.
    s.run(4.5);

    s.enter(first);
    // The load raises percount to 1; the manager needs a frame to see it and enable that walker.
    s.frame();
    ASSERT_TRUE(secondWalker->enabled()) << "the animal whose turn it is walks";

    second.animal->setPosition({5, 1.2f, 5});  // walked up onto the bed's floor
    s.enter(second);
    // Read after the load, so the checks below measure only movement that happens while the animal
    // is held.
    const Vec3 held = second.animal->position();
    s.engine.system<engine::Input>().setAxis(engine::InputSource::Script, "Vertical", 1);
    // The manager keeps running with percount still 1 for these two seconds, so this also catches
    // it enabling the loaded animal's walker again.
    s.run(2);
    EXPECT_FALSE(secondWalker->enabled());
    EXPECT_EQ(second.animal->parent(), &s.loader->gameObject());
    EXPECT_FLOAT_EQ(second.animal->position().x, held.x);
    EXPECT_FLOAT_EQ(second.animal->position().y, held.y);
    EXPECT_FLOAT_EQ(second.animal->position().z, held.z);
    EXPECT_EQ(second.animal->getComponent<engine::Animation>()->currentClip(), "Idle");
    EXPECT_EQ(s.camera->target.get(), second.animal) << "the camera follows the index as before";
  }
}

// The second enter() reaches the handler although the collider is already disabled, so the handler
// itself must turn the animal away. Otherwise count would reach 2 and the truck would be handed
// over with one animal aboard.
TEST(LoadingVolume, ALoadedAnimalCannotBeLoadedAgain) {
  LoadingScene s(1);
  auto first = s.animal("Horse", "animal");
  s.start();
  s.enter(first);
  s.enter(first);
  EXPECT_EQ(GameManager::count, 1);
  EXPECT_EQ(GameManager::percount, 1);
}

TEST(LoadingVolume, OutsideTheFlowTheTruckIsStillHandedBackAndTheWiredArrowShows) {
  LoadingScene s(0);
  // Set-up leaves totalcount alone for level 0, so it is given here, after the constructor zeroed
  // it. With a total of 1 the first animal is also the last.
  GameManager::totalcount = 1;
  auto first = s.animal("Horse", "animal");
  s.start();
  s.enter(first);
  EXPECT_TRUE(s.vxcCam->activeSelf());
  // Level 0 has no entry in the destination list, so the reference must stay on the arrow wired in
  // the scene.
  EXPECT_EQ(s.loader->_nextarrows.get(), s.arrows);
  EXPECT_TRUE(s.arrows->activeSelf());
}

}  // namespace

namespace {

TEST(FarmRunUnlock, TheCompletePanelRaisesTheFlowsUnlockCountAndNeverLowersIt) {
  struct Case {
    int level, before, after;
  };
  // Finishing level n unlocks n + 1, so 4 raises 2 to 5. A higher stored count wins (2 leaves 7),
  // the result stops at 10, and levels 0 and 11 change nothing.
  const Case cases[] = {
      {1, 0, 2}, {4, 2, 5}, {2, 7, 7}, {10, 9, 10}, {0, 3, 3}, {11, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    trigger_test::TriggerScene s;
    s.set("LeveNo", c.level);
    s.set("FUnlockLevels", c.before);
    // Starts inactive, so the unlock can be seen to come from activating the panel and not from
    // starting the scene.
    GameObject& panel = s.object("LevelComplete", nullptr, "Untagged", false);
    panel.addComponent<FarmRunUnlock>();
    s.start();
    EXPECT_EQ(s.get("FUnlockLevels"), c.before);
    panel.setActive(true);
    EXPECT_EQ(s.get("FUnlockLevels"), c.after);
  }
}

}  // namespace
