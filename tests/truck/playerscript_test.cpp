// The truck's triggers: parking and the hand-over to the animal, the finish, crashes, and the
// camera hand-over three seconds into the level.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "characters/Human_Controller1.h"
#include "platform/anim/animation.h"
#include "platform/audio/audio.h"
#include "platform/physics/walkable_surface.h"
#include "platform/render/camera.h"
#include "platform/ui/image.h"
#include "platform/vehicle/waypoint_mover.h"
#include "progress/LevelAnimals.h"
#include "tests/truck/trigger_scene.h"
#include "triggers/playerscript.h"

namespace {

using engine::GameObject;
using trigger_test::onOff;
using trigger_test::SentEvent;

// A fully wired truck scene, built by the constructor but not yet started. A test stores its keys,
// calls start(), and then plays the part of the physics by calling the script's trigger and
// collision callbacks through stay and crash. It does not derive from a test fixture, so a table
// test can also create a fresh one for each case.
struct TruckScene : trigger_test::TriggerScene {
  TruckScene() {
    truck = &object("Truck", nullptr, "Player");
    truckBody = &truck->addComponent<engine::RigidBody>();
    GameObject& canvas = object("Canvas");
    // The frame, the bar and Back start hidden, so a test can see parking show them.
    frame_ = &object("ParkingFrame", &canvas, "Untagged", false);
    GameObject& barObject = object("ParkingBar", &canvas, "Untagged", false);
    bar = &barObject.addComponent<engine::Image>();
    bar->setFillAmount(0);
    back = &object("Back", &canvas, "Untagged", false);
    backk = &object("Backk", &canvas);
    truckControls = &object("TruckControls", &canvas);
    // The order is relied on below and in the tests: 0 to 5 are horse, lion, sheep, cow, deer and
    // dog, and 6 is the control set the scene itself wires.
    for (const char* name : {"HorseControls", "LionControls", "SheepControls", "CowControls",
                             "DeerControls", "DogControls", "SceneControls"})
      controls.push_back(&object(name, &canvas, "Untagged", false));
    levelComplete = &object("LevelComplete", &canvas, "Untagged", false);
    levelFail = &object("LevelFail", &canvas, "Untagged", false);
    vxcCam = &object("VxcCam");
    mainCam = &object("MainCam", nullptr, "Untagged", false);
    follow = &mainCam->addComponent<engine::FollowCamera>();
    next = &object("NextPoint", nullptr, "Untagged", false);
    cube = &object("Cube");
    // NextPoint gets no position or turn of its own, so finding these values on it proves that
    // they were copied from the cube.
    cube->setPosition({5, 0, 7});
    cube->setEulerAngles({0, 90, 0});
    door = &object("Door").addComponent<engine::Animator>();
    door->parameters = {"doorOpen"};
    door->setEnabled(false);
    listener = &object("Listener").addComponent<engine::AudioListener>();
    // No field keeps this object: the parking test looks it up by name and expects it to be gone
    // after the first parking step.
    object("Park");

    // The animal rides in the truck, held still, until parking lets it walk.
    sheep = &object("Sheep", truck);
    sheep->setLocalPosition({0, 1, -2});
    sheepBody = &sheep->addComponent<engine::RigidBody>();
    sheepBody->isKinematic = true;
    walker = &sheep->addComponent<Human_Controller1>();
    walker->setEnabled(false);
    sheepMesh = &object("SheepCollider", sheep, "animal").addComponent<engine::MeshCollider>();
    sheepMesh->setEnabled(false);
    // Both the park1 volume and the camera hand-over find the animal through this holder when
    // _sheep is empty.
    animals = &object("Animals").addComponent<LevelAnimals>();
    animals->Animals = {engine::ObjectRef(sheep)};

    GameObject& zone = object("ParkingZone");
    // Only the parent is moved. If the volume lost its world position on leaving the parent, its x
    // would no longer be 10.
    zone.setPosition({10, 0, 0});
    parking = &volume("Parking", "parking", &zone);

    ps = &truck->addComponent<playerscript>();
    ps->_parkingimg = bar;
    ps->_sheep = sheep;
    ps->_back = back;
    ps->_vxcCam = vxcCam;
    ps->maincam = mainCam;
    ps->truckcontrol = truckControls;
    // Starting from the seventh set lets a test tell a mode's choice from wiring that was left
    // alone.
    ps->animalcontroller = controls[6];
    ps->_nextdestipoint = next;
    ps->LevelComplete = levelComplete;
    ps->levelfail = levelFail;
    ps->_cube = cube;
    ps->ofMode(AnimalModeId::Horse) = controls[0];
    ps->ofMode(AnimalModeId::Lion) = controls[1];
    ps->ofMode(AnimalModeId::Sheep) = controls[2];
    ps->ofMode(AnimalModeId::Cow) = controls[3];
    ps->ofMode(AnimalModeId::Deer) = controls[4];
    ps->ofMode(AnimalModeId::Dog) = controls[5];
    ps->_door = door;
    ps->parkingimgg = frame_;
    ps->backk = backk;
    set("FireBase", 3);
    // A watched panel adds a "shown" entry to events when it appears, so its place relative to the
    // sent event can be checked, along with the state the probe saw then.
    watch(*levelComplete);
    watch(*levelFail);
  }

  /// One physics step's report for each collider of the truck inside `volume`.
  void stay(engine::Collider& v, int reports = 1) {
    // No frame runs between the reports. What the script destroys is therefore checked only after
    // a call to frame().
    for (int i = 0; i < reports; ++i)
      ps->onTriggerStay(v);
  }
  // Stops as soon as the bar is full, which is one report before the hand-over. At 0.005 a report
  // an empty bar needs about 200; the limit of 400 ends the loop if the bar never fills. The bar
  // has to land on exactly 1. A failed ASSERT leaves only this helper, and the calling test goes
  // on.
  void stayUntilFull(engine::Collider& v) {
    for (int i = 0; i < 400 && bar->fillAmount() < 1; ++i)
      stay(v);
    ASSERT_EQ(bar->fillAmount(), 1);
  }
  void crash(engine::Collider& with) { ps->onCollisionEnter({.collider = &with}); }
  int errorsNaming(const std::string& text) const {
    // Kept in a local so that begin and end surely belong to the same list.
    auto errors = log.errors();
    return static_cast<int>(std::count_if(errors.begin(), errors.end(), [&](auto& line) {
      return line.find(text) != std::string::npos;
    }));
  }
  /// The state of a finished level, as seen when its event is sent.
  std::string endState(const std::string& unlockKey = "") {
    // The cast cuts off fractions, which is enough for the scales 0 and 1 used here; 0.5 would
    // read as 0. The unlock is added only when a key is given, so crash tests can leave it out.
    std::string s = "timescale=" + std::to_string(static_cast<int>(engine.time().timeScale())) +
                    " complete=" + onOff(levelComplete->activeSelf()) +
                    " fail=" + onOff(levelFail->activeSelf()) +
                    " sound=" + onOff(listener->enabled());
    if (!unlockKey.empty()) s += " unlock=" + std::to_string(engine.settings().getInt(unlockKey));
    return s;
  }

  // These pointers are set by the constructor and own nothing; the objects belong to the scene.
  GameObject* truck;
  engine::RigidBody* truckBody;
  GameObject* frame_;
  engine::Image* bar;
  GameObject* back;
  GameObject* backk;
  GameObject* truckControls;
  std::vector<GameObject*> controls;
  GameObject* levelComplete;
  GameObject* levelFail;
  GameObject* vxcCam;
  GameObject* mainCam;
  engine::FollowCamera* follow;
  GameObject* next;
  GameObject* cube;
  engine::Animator* door;
  engine::AudioListener* listener;
  GameObject* sheep;
  engine::RigidBody* sheepBody;
  Human_Controller1* walker;
  engine::MeshCollider* sheepMesh;
  LevelAnimals* animals;
  // The volume is destroyed once its parking completes, so this pointer must not be used after the
  // frame that follows. Take an ObjectRef beforehand to check that it is gone.
  engine::BoxCollider* parking;
  playerscript* ps;
};

// gtest creates one fixture for a whole test, which suits tests with a single story; the finish
// test makes a TruckScene per case instead.
class TruckTriggers : public ::testing::Test, public TruckScene {};

// --- creation: walking controls of the active mode -----------------------------------------

TEST_F(TruckTriggers, CreationPicksTheWalkingControlsOfTheFirstModeSet) {
  struct Case {
    std::vector<std::pair<const char*, int>> flags;
    size_t expected;  // index of the controls below; 6 is the scene's own wiring
  };
  // Where two flags are set, the earlier mode in the script's order wins: sheep and dog together
  // give index 2, the sheep's set.
  const std::vector<Case> cases = {
      {{{"MHorse", 1}}, 0},
      {{{"MLion", 1}}, 1},
      {{{"MSheep", 1}}, 2},
      {{{"MCow", 1}}, 3},
      {{{"MDeer", 1}}, 4},
      {{{"MDog", 1}}, 5},
      {{{"MSheep", 1}, {"MDog", 1}}, 2},
      {{}, 6},
      {{{"MHorse", 2}}, 6},  // only exactly 1 chooses a mode
  };
  // The choice is made when the scene starts and depends on stored flags, so each case needs its
  // own engine with no flag left from the case before.
  for (const Case& c : cases) {
    engine::Engine e;
    auto s = std::make_unique<engine::Scene>("Controls");
    std::vector<GameObject*> objects;
    for (const char* name : {"H", "L", "S", "C", "D", "Dog", "Wired"})
      objects.push_back(&s->createObject({.name = name}));
    auto& p = s->createObject({.name = "Truck"}).addComponent<playerscript>();
    p.ofMode(AnimalModeId::Horse) = objects[0];
    p.ofMode(AnimalModeId::Lion) = objects[1];
    p.ofMode(AnimalModeId::Sheep) = objects[2];
    p.ofMode(AnimalModeId::Cow) = objects[3];
    p.ofMode(AnimalModeId::Deer) = objects[4];
    p.ofMode(AnimalModeId::Dog) = objects[5];
    p.animalcontroller = objects[6];
    // The flags have to be stored before runScene, as the script reads them on creation.
    for (auto& [flag, value] : c.flags)
      e.settings().setInt(flag, value);
    e.runScene(std::move(s));
    EXPECT_EQ(p.animalcontroller.get(), objects[c.expected]) << "case expecting " << c.expected;
  }
}

TEST_F(TruckTriggers, UnwiredControlsOfTheModeAreNamedAndTheSceneWiringStays) {
  set("MCow", 1);
  // Only the cow's entry is emptied. The script has to report that one by name and keep
  // controls[6], which is wired and so must cause no error of its own when parking uses it.
  ps->ofMode(AnimalModeId::Cow).reset();
  start();
  EXPECT_EQ(ps->animalcontroller.get(), controls[6]);
  EXPECT_EQ(errorsNaming("cowcontrols"), 1) << log.errors().size();
  frame();
  stayUntilFull(*parking);
  stay(*parking);
  EXPECT_TRUE(controls[6]->activeSelf()) << "parking shows the scene's own controls";
  EXPECT_EQ(errorsNaming("animalcontroller"), 0);
}

TEST_F(TruckTriggers, LionModeStartsTheNextDestinationOnTheCube) {
  set("MLion", 1);
  start();
  frame();
  EXPECT_NEAR(next->position().x, 5, 1e-5);
  EXPECT_NEAR(next->position().z, 7, 1e-5);
  EXPECT_NEAR(next->eulerAngles().y, 90, 1e-3);
}

// --- parking ---------------------------------------------------------------------------------

TEST_F(TruckTriggers, ParkingHoldsTheTruckAtOnceAndFillsTheBarEachStep) {
  set("MHorse", 1);
  set("HLevel", 2);
  start();
  frame();
  stay(*parking);
  EXPECT_TRUE(truckBody->isKinematic);
  EXPECT_FALSE(truckControls->activeSelf());
  EXPECT_TRUE(frame_->activeSelf());
  EXPECT_TRUE(bar->gameObject().activeSelf());
  EXPECT_EQ(parking->gameObject().parent(), nullptr) << "the volume leaves its parent";
  EXPECT_NEAR(parking->gameObject().position().x, 10, 1e-5) << "and keeps its place";
  frame();
  EXPECT_EQ(engine.findActive("Park"), nullptr);
  // One report adds one step of 0.005; the frame that ran in between adds nothing, since filling
  // goes by reports and not by time.
  EXPECT_FLOAT_EQ(bar->fillAmount(), 0.005f);
  // With the first report this makes 100 steps, 100 x 0.005 = 0.5. The tolerance covers the
  // rounding of repeated float additions.
  stay(*parking, 99);
  EXPECT_NEAR(bar->fillAmount(), 0.5f, 1e-4);
  EXPECT_FALSE(mainCam->activeSelf()) << "no hand-over before the bar is full";
}

TEST_F(TruckTriggers, FullBarHandsControlToTheAnimal) {
  set("MHorse", 1);
  set("HLevel", 2);
  start();
  frame();
  stayUntilFull(*parking);
  // Filling the bar does not finish parking by itself: the truck is still held until the next
  // report finds the bar at 1.
  EXPECT_TRUE(truckBody->isKinematic);
  stay(*parking);  // the step that finds the bar full
  EXPECT_FALSE(truckBody->isKinematic);
  EXPECT_FALSE(backk->activeSelf());
  EXPECT_FALSE(bar->gameObject().activeSelf());
  EXPECT_FALSE(frame_->activeSelf());
  EXPECT_EQ(bar->fillAmount(), 0);
  EXPECT_TRUE(back->activeSelf());
  EXPECT_FALSE(vxcCam->activeSelf());
  EXPECT_TRUE(mainCam->activeSelf());
  EXPECT_TRUE(controls[0]->activeSelf()) << "the horse's walking controls";
  EXPECT_FALSE(truckControls->activeSelf());
  EXPECT_TRUE(walker->enabled());
  EXPECT_FALSE(sheepBody->isKinematic);
  EXPECT_EQ(sheep->parent(), truck) << "only cow 5 and dog 3 take the animal out of the truck";
  // Taken while the volume still exists. After the frame the raw pointer can't be followed, but
  // the reference can tell that its object is gone.
  engine::ObjectRef used(&parking->gameObject());
  frame();
  EXPECT_FALSE(used) << "the used volume is destroyed";
}

TEST_F(TruckTriggers, ReportsOfOtherTruckCollidersAfterCompletionDoNotHoldTheTruckAgain) {
  start();
  frame();
  stayUntilFull(*parking);
  // The first report completes parking and empties the bar. If the other two counted as a new
  // parking, the truck would be held again and the bar would stand at 0.01.
  stay(*parking, 3);  // the truck's three colliders, in the completing step
  EXPECT_FALSE(truckBody->isKinematic);
  EXPECT_EQ(bar->fillAmount(), 0);
  EXPECT_FALSE(bar->gameObject().activeSelf());
  EXPECT_FALSE(truckControls->activeSelf());
  EXPECT_TRUE(mainCam->activeSelf());
}

TEST_F(TruckTriggers, ParkingCompletionStepsThatDependOnModeAndLevel) {
  // The keys are stored before the scene starts; the three flags are the outcome after one report
  // on a full bar. released means the animal has left the truck and its mesh collider is on.
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, int>> keys;
    bool nextActive;
    bool doorOpen;
    bool released;
  };
  // In this table the destination stays hidden for cow 5, dog 3 and lion 5, the animal is released
  // for cow 5 and dog 3, and the door opens exactly where the lion key is 5. The rows mix these so
  // that no outcome can stand in for another.
  const std::vector<Case> cases = {
      {"horse 1", {{"MHorse", 1}, {"HLevel", 1}}, true, false, false},
      {"horse 3", {{"MHorse", 1}, {"HLevel", 3}}, true, false, false},
      {"sheep 1", {{"MSheep", 1}, {"SLevel", 1}}, true, false, false},
      {"sheep 2, lion key absent", {{"MSheep", 1}, {"SLevel", 2}}, true, false, false},
      // Outside lion mode the lion's level key holds back no destination, but a lion key of
      // 5 opens the door in every mode.
      {"sheep 2, lion key 5", {{"MSheep", 1}, {"SLevel", 2}, {"LLevel", 5}}, true, true, false},
      {"deer 1", {{"MDeer", 1}, {"DLevel", 1}}, true, false, false},
      {"cow 1", {{"MCow", 1}, {"CLevel", 1}}, true, false, false},
      {"cow 5", {{"MCow", 1}, {"CLevel", 5}}, false, false, true},
      {"dog 3", {{"MDog", 1}, {"DogLevel", 3}}, false, false, true},
      {"dog 3, lion key 5", {{"MDog", 1}, {"DogLevel", 3}, {"LLevel", 5}}, false, true, true},
      {"dog 2", {{"MDog", 1}, {"DogLevel", 2}}, true, false, false},
      {"lion 4", {{"MLion", 1}, {"LLevel", 4}}, true, false, false},
      {"lion 5", {{"MLion", 1}, {"LLevel", 5}}, false, true, false},
      {"no mode, lion key 5", {{"LLevel", 5}}, true, true, false},
  };
  for (const Case& c : cases) {
    engine::Engine e;
    auto s = std::make_unique<engine::Scene>("Parking");
    GameObject& t = s->createObject({.name = "Truck"});
    t.addComponent<engine::RigidBody>();
    auto& img = s->createObject({.name = "Bar"}).addComponent<engine::Image>();
    // A bar that is full from the start makes the single report below the completing one.
    img.setFillAmount(1);
    GameObject& point = s->createObject({.name = "Next", .active = false});
    auto& d = s->createObject({.name = "Door"}).addComponent<engine::Animator>();
    d.parameters = {"doorOpen"};
    d.setEnabled(false);
    // A turned truck with the animal standing on its bed; no helper objects to stand it on.
    t.setPosition({5, 0, 3});
    // With the truck moved and turned, the animal's local and world placement differ, so a release
    // that kept the local numbers would visibly move it.
    t.setRotation(engine::Quat::fromYaw(30));
    auto& bed = t.addChild({.name = "Bed"}).addComponent<engine::WalkableSurface>();
    // The surface lies at height 0.9 and spans z from -2.9 to 1.1, which is -0.9 plus or minus
    // half of 4. The animal at (0.5, 0.9, -0.4) therefore starts with its feet on it.
    bed.center = {0, 0.9f, -0.9f};
    bed.size = {2.2f, 0, 4};
    GameObject& animal = t.addChild({.name = "Animal"});
    animal.setLocalPosition({0.5f, 0.9f, -0.4f});
    animal.setLocalRotation(engine::Quat::fromYaw(180));
    // Recorded in world space before the scene runs, as the parent may be gone by the time of the
    // comparison.
    const engine::Vec3 standing = animal.position();
    const engine::Quat facing = animal.rotation();
    animal.addComponent<engine::RigidBody>().isKinematic = true;
    animal.addComponent<Human_Controller1>().setEnabled(false);
    auto& mesh = animal.addChild({.name = "Collider"}).addComponent<engine::MeshCollider>();
    mesh.setEnabled(false);
    auto& v =
        s->createObject({.name = "Volume", .tag = "parking"}).addComponent<engine::BoxCollider>();
    auto& p = t.addComponent<playerscript>();
    p._parkingimg = &img;
    p._nextdestipoint = &point;
    p._door = &d;
    p._sheep = &animal;
    for (auto& [k, value] : c.keys)
      e.settings().setInt(k, value);
    e.runScene(std::move(s));
    p.onTriggerStay(v);
    SCOPED_TRACE(c.name);
    EXPECT_LT(engine::distance(animal.position(), standing), 1e-4)
        << "released or not, the animal keeps its place in the world";
    EXPECT_LT(std::fabs(engine::angleBetween(animal.rotation(), facing)), 1e-2);
    EXPECT_EQ(point.activeSelf(), c.nextActive);
    EXPECT_EQ(d.enabled(), c.doorOpen);
    EXPECT_EQ(d.getBool("doorOpen"), c.doorOpen);
    EXPECT_EQ(animal.parent() == nullptr, c.released);
    EXPECT_EQ(mesh.enabled(), c.released);
    // Walking is switched on in each case, whether or not the animal leaves the truck.
    EXPECT_TRUE(animal.getComponent<Human_Controller1>()->enabled());
  }
}

TEST_F(TruckTriggers, Park1HandsOverAndRepeatsWhileTheTruckStaysInside) {
  set("MSheep", 1);
  auto& park1 = volume("Park1", "park1");
  // Emptied so that the test fails unless the script finds the animal through the holder.
  ps->_sheep.reset();
  start();
  frame();
  stay(park1);
  EXPECT_EQ(ps->_sheep.get(), sheep) << "park1 looks up the first animal itself";
  EXPECT_EQ(ps->_1stanimal.get(), &animals->gameObject());
  stayUntilFull(park1);
  // The volume is not used up, so each further report runs the whole hand-over again. Repeating it
  // must change nothing, even though the animal has already left its parent.
  for (int step = 0; step < 3; ++step) {
    stay(park1);
    SCOPED_TRACE(step);
    EXPECT_EQ(bar->fillAmount(), 1) << "park1 never resets the bar";
    EXPECT_FALSE(bar->gameObject().activeSelf());
    EXPECT_FALSE(frame_->activeSelf());
    EXPECT_FALSE(truckBody->isKinematic);
    EXPECT_FALSE(truckControls->activeSelf());
    EXPECT_TRUE(back->activeSelf());
    EXPECT_FALSE(vxcCam->activeSelf());
    EXPECT_TRUE(mainCam->activeSelf());
    EXPECT_TRUE(controls[2]->activeSelf());
    EXPECT_EQ(sheep->parent(), nullptr);
    EXPECT_FALSE(sheepBody->isKinematic);
    EXPECT_TRUE(sheepMesh->enabled());
    EXPECT_TRUE(walker->enabled());
  }
  frame();
  EXPECT_TRUE(park1.gameObject().activeSelf()) << "park1 stays";

  // With the bar left full, a later parking volume completes on its first step.
  stay(*parking);
  EXPECT_EQ(bar->fillAmount(), 0);
  frame();
  EXPECT_EQ(engine.findActive("Parking"), nullptr);
}

TEST_F(TruckTriggers, MissingAnimalHolderIsOneErrorAndNoCrash) {
  // An inactive holder is not found by the script's lookup, which gives the missing-object case
  // while keeping the holder ready to be switched on again below.
  animals->gameObject().setActive(false);
  ps->_sheep.reset();
  auto& park1 = volume("Park1", "park1");
  start();
  run(3.1);  // the camera hand-over finds no holder
  EXPECT_EQ(follow->target.get(), nullptr);
  EXPECT_EQ(errorsNaming("\"Animals\""), 1);
  // The camera hand-over has already logged its own error about the holder. Clearing the log makes
  // the counts below belong to the park1 reports alone.
  log.clear();
  // More than the 200 reports that fill a bar: if the steps were not skipped, the bar would be
  // full and the hand-over done. The error must still appear once and not 205 times.
  for (int i = 0; i < 205; ++i)
    stay(park1);
  EXPECT_EQ(errorsNaming("\"Animals\""), 1) << log.errors().size();
  EXPECT_EQ(errorsNaming("skipping this \"park1\" step"), 1);
  // The step is skipped whole: the truck is not held, the bar stays empty and hidden, and
  // nothing is handed over to an animal that is not there.
  EXPECT_EQ(bar->fillAmount(), 0);
  EXPECT_FALSE(bar->gameObject().activeSelf());
  EXPECT_FALSE(frame_->activeSelf());
  EXPECT_FALSE(truckBody->isKinematic);
  EXPECT_TRUE(truckControls->activeSelf());
  EXPECT_FALSE(mainCam->activeSelf());
  EXPECT_TRUE(vxcCam->activeSelf());
  EXPECT_FALSE(controls[6]->activeSelf());
  EXPECT_FALSE(back->activeSelf());
  EXPECT_EQ(ps->_sheep.get(), nullptr);

  // Once the holder is back, the next step holds the truck and parking goes on as usual.
  animals->gameObject().setActive(true);
  stay(park1);
  EXPECT_TRUE(truckBody->isKinematic);
  EXPECT_FLOAT_EQ(bar->fillAmount(), playerscript::kParkingStep);
  EXPECT_EQ(ps->_sheep.get(), sheep);
}

TEST_F(TruckTriggers, CameraHandOverAfterThreeSecondsOfRealTimeEvenWhilePaused) {
  // At scale 0 game time stands still, so the hand-over can happen only if the wait counts real
  // time.
  for (float scale : {1.0f, 0.0f}) {
    SCOPED_TRACE(scale);
    engine::Engine e;
    auto s = std::make_unique<engine::Scene>("Cam");
    GameObject& animal = s->createObject({.name = "Lion"});
    s->createObject({.name = "Animals"}).addComponent<LevelAnimals>().Animals = {&animal};
    GameObject& cam = s->createObject({.name = "MainCam"});
    auto& f = cam.addComponent<engine::FollowCamera>();
    auto& p = s->createObject({.name = "Truck"}).addComponent<playerscript>();
    p.maincam = &cam;
    e.runScene(std::move(s));
    e.time().setTimeScale(scale);
    // These frames end just short of 3 s. The two after them pass the mark with a frame to spare,
    // so the check doesn't hang on how the sum of frame times rounds.
    for (int i = 0; i < 179; ++i)
      e.step(kFrame);
    EXPECT_EQ(f.target.get(), nullptr) << "not before 3 s";
    e.step(kFrame);
    e.step(kFrame);
    EXPECT_EQ(f.target.get(), &animal);
    EXPECT_EQ(p._sheep.get(), &animal);
  }
}

// --- finish ----------------------------------------------------------------------------------

TEST(TruckFinish, CompletesTheLevelInOrderAndWritesTheUnlockOfTheMode) {
  constexpr int kLargest = std::numeric_limits<int32_t>::max();
  struct Case {
    const char* flag;
    const char* levelKey;
    int level;
    const char* unlockKey;
    int storedUnlock;
    int expectedUnlock;
  };
  // The expected unlock is the larger of the stored one and the level plus 1: horse 2 with 2
  // stored gives 3, and with 5 stored stays at 5. The dog's stops at 5, and for the largest
  // integer, where adding 1 would overflow, the value stays as it is.
  const std::vector<Case> cases = {
      // A first completion: the level played is the highest open one.
      {"MHorse", "HLevel", 2, "HUnlockLevels", 2, 3},
      {"MHorse", "HLevel", 5, "HUnlockLevels", 5, 6},
      {"MSheep", "SLevel", 4, "SUnlockLevels", 4, 5},
      {"MCow", "CLevel", 1, "CUnlockLevels", 1, 2},
      {"MLion", "LLevel", 5, "LUnlockLevels", 5, 6},
      {"MDog", "DogLevel", 4, "DogUnlockLevels", 4, 5},
      {"MDog", "DogLevel", 5, "DogUnlockLevels", 5, 5},  // no level 6 to open
      {"MDeer", "DLevel", 3, "DUnlockLevels", 3, 4},
      {"MDeer", "DLevel", 5, "DUnlockLevels", 5, 6},
      // A replay of an earlier level keeps the later levels open.
      {"MHorse", "HLevel", 2, "HUnlockLevels", 5, 5},
      {"MLion", "LLevel", 1, "LUnlockLevels", 6, 6},
      {"MSheep", "SLevel", 3, "SUnlockLevels", 4, 4},
      {"MCow", "CLevel", 2, "CUnlockLevels", 5, 5},
      {"MDeer", "DLevel", 4, "DUnlockLevels", 6, 6},
      {"MDog", "DogLevel", 2, "DogUnlockLevels", 5, 5},
      // A damaged store's largest level opens everything instead of overflowing.
      {"MHorse", "HLevel", kLargest, "HUnlockLevels", 1, kLargest},
      {"MDeer", "DLevel", kLargest, "DUnlockLevels", 1, kLargest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.flag) + " " + std::to_string(c.level) + " stored " +
                 std::to_string(c.storedUnlock));
    // Finishing freezes time, switches the sound off and stores an unlock, so each case starts
    // from a new scene and engine.
    TruckScene t;
    auto& finish = t.volume("Finish", "Finish");
    t.set(c.flag, 1);
    t.set(c.levelKey, c.level);
    t.set(c.unlockKey, c.storedUnlock);
    // The number at the end of the event's name comes from this key and not from the mode's level
    // key, so both are set to the same level.
    t.set("FireBase", c.level);
    t.start();
    t.frame();
    // Runs at the moment an entry is added to events, which is how the test sees the state in the
    // middle of onTriggerEnter.
    t.probe = [&] { return t.endState(c.unlockKey); };
    t.ps->onTriggerEnter(finish);
    // Time scale 0 and the unlock before the panel, the event after it, the sound last.
    const std::string state =
        "timescale=0 complete=on fail=off sound=on unlock=" + std::to_string(c.expectedUnlock);
    EXPECT_EQ(t.events,
              (std::vector<SentEvent>{
                  {"shown LevelComplete", state},
                  {"level_started_GamePlay_Success_level_" + std::to_string(c.level), state},
              }));
    // Both entries above saw the sound on, so finding it off here shows that it was switched off
    // after the event.
    EXPECT_FALSE(t.listener->enabled());
    EXPECT_EQ(t.timeScale(), 0);
  }
}

TEST_F(TruckTriggers, OtherTagsTriggerNothing) {
  set("MHorse", 1);
  start();
  frame();
  // "Fail" belongs here because it counts only in a collision; in the same way "parking" and
  // "Finish" are in the list below because they count only as triggers.
  for (const char* tag : {"Untagged", "Player", "animal", "traffic", "Fail"}) {
    auto& other = volume(std::string("Other") + tag, tag);
    ps->onTriggerEnter(other);
    stay(other);
  }
  for (const char* tag : {"Untagged", "Player", "animal", "parking", "Finish"}) {
    auto& other =
        object(std::string("Solid") + tag, nullptr, tag).addComponent<engine::BoxCollider>();
    crash(other);
  }
  // Longer than the two seconds a traffic crash waits, so a failure started by mistake would have
  // shown up by now.
  run(3);
  // gtest evaluates the streamed text only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(events.empty()) << events.front();
  EXPECT_EQ(timeScale(), 1);
  EXPECT_FALSE(levelComplete->activeSelf());
  EXPECT_FALSE(levelFail->activeSelf());
  EXPECT_FALSE(truckBody->isKinematic);
  EXPECT_EQ(bar->fillAmount(), 0);
}

// --- crashes ---------------------------------------------------------------------------------

TEST_F(TruckTriggers, FailObstacleFailsAtOnceWithSoundOff) {
  auto& rock = object("Rock", nullptr, "Fail").addComponent<engine::BoxCollider>();
  start();
  frame();
  probe = [this] { return endState(); };
  crash(rock);
  // Sound off first, then the panel and the event; the freeze comes last.
  const char* state = "timescale=1 complete=off fail=on sound=off";
  // The 3 is the FireBase value stored by the TruckScene constructor.
  EXPECT_EQ(events, (std::vector<SentEvent>{{"shown LevelFail", state},
                                            {"level_started_GamePlay_Fail_level_3", state}}));
  // The entries saw time scale 1 and it is 0 now, so the freeze came after the event.
  EXPECT_EQ(timeScale(), 0);
}

// Adds two cars whose parts share an index across the three vectors. The tagged collider sits on a
// child of the object with the mover, and the marker hangs below the collider, so a crash has to
// reach up for the one and down for the other.
class TrafficCrash : public TruckTriggers {
 protected:
  TrafficCrash() {
    for (int i = 0; i < 2; ++i) {
      GameObject& car = object("Car" + std::to_string(i));
      movers.push_back(&car.addComponent<engine::WaypointMover>());
      GameObject& body = object("Body", &car, "traffic");
      bodies.push_back(&body.addComponent<engine::BoxCollider>());
      markers.push_back(&object("Marker", &body, "Untagged", false));
    }
  }
  std::vector<engine::WaypointMover*> movers;
  std::vector<engine::BoxCollider*> bodies;
  std::vector<GameObject*> markers;
};

TEST_F(TrafficCrash, CarStopsAndTheLevelFailsTwoSecondsLaterWithSoundOn) {
  start();
  frame();
  probe = [this] { return endState(); };
  crash(*bodies[0]);
  EXPECT_TRUE(movers[0]->paused());
  EXPECT_FALSE(movers[1]->paused());
  EXPECT_TRUE(markers[0]->activeSelf());
  // Just short of the two-second wait; the 0.15 s further on bring the total to 2.05 s.
  run(1.9);
  EXPECT_FALSE(levelFail->activeSelf());
  EXPECT_TRUE(names().empty());
  run(0.15);
  // Unlike hitting an obstacle tagged "Fail", a traffic crash leaves the sound on. The time scale
  // is still 1 here and is 0 after the event.
  const char* state = "timescale=1 complete=off fail=on sound=on";
  EXPECT_EQ(events, (std::vector<SentEvent>{{"shown LevelFail", state},
                                            {"level_started_GamePlay_Fail_level_3", state}}));
  EXPECT_EQ(timeScale(), 0);
  EXPECT_TRUE(listener->enabled());
  EXPECT_TRUE(movers[0]->paused()) << "no automatic resume";
}

TEST_F(TrafficCrash, TwoCrashesRecordOneFailure) {
  start();
  frame();
  crash(*bodies[0]);
  run(0.5);
  // This wait would end at 2.5 s, but the first failure freezes game time at 2 s and holds it
  // there. The next test covers two waits that both run out.
  crash(*bodies[1]);
  run(5);
  // names() leaves out the "shown" entries, so the one name here is the event that was sent.
  EXPECT_EQ(names(), std::vector<std::string>{"level_started_GamePlay_Fail_level_3"});
}

// Crashes in the same step end their waits in the same frame.
TEST_F(TrafficCrash, SimultaneousCrashesRecordOneFailure) {
  start();
  frame();
  crash(*bodies[0]);
  crash(*bodies[1]);
  run(3);
  // Both waits end in one frame, so the freeze comes too late to hold back the second. The script
  // itself has to see that the level has already failed.
  EXPECT_EQ(names(), std::vector<std::string>{"level_started_GamePlay_Fail_level_3"});
  EXPECT_TRUE(markers[1]->activeSelf());
  EXPECT_TRUE(movers[1]->paused());
}

TEST_F(TrafficCrash, PauseHoldsTheDelayedFailure) {
  start();
  frame();
  crash(*bodies[0]);
  // One second of the wait passes before the pause. The 5 s at scale 0 must not count, and the 1.1
  // s after it bring game time to 2.1 s, past the mark.
  run(1);
  engine.time().setTimeScale(0);
  run(5);
  EXPECT_TRUE(names().empty());
  engine.time().setTimeScale(1);
  run(1.1);
  EXPECT_EQ(names(), std::vector<std::string>{"level_started_GamePlay_Fail_level_3"});
}

}  // namespace

namespace {

// A truck whose scene wires nothing still plays every path: each missing piece is an error
// line naming it, never a crash.
TEST(TruckUnwired, EveryPathReportsWhatIsMissingAndCarriesOn) {
  trigger_test::TriggerScene t;
  GameObject& truck = t.object("Truck", nullptr, "Player");
  auto& ps = truck.addComponent<playerscript>();
  auto& parking = t.volume("Parking", "parking");
  auto& park1 = t.volume("Park1", "park1");
  auto& finish = t.volume("Finish", "Finish");
  auto& rock = t.object("Rock", nullptr, "Fail").addComponent<engine::BoxCollider>();
  // It has the traffic tag but no parent and no mover, so the crash finds no car to stop and has
  // to name this object in its error.
  auto& loneCar = t.object("LoneCar", nullptr, "traffic").addComponent<engine::BoxCollider>();
  // Lion mode makes the start look for the destination point and the cube, two of the pieces
  // expected in the errors below.
  t.set("MLion", 1);
  t.set("LLevel", 5);
  t.start();
  // Runs past the camera hand-over at 3 s, which looks for the animal holder.
  t.run(3.1);
  ps.onTriggerStay(parking);
  ps.onTriggerStay(park1);
  // The finish comes before both crashes, and the order matters for the last check: hitting the
  // rock afterwards must not add a failure to a completed level.
  ps.onTriggerEnter(finish);
  ps.onCollisionEnter({.collider = &rock});
  ps.onCollisionEnter({.collider = &loneCar});
  t.run(2.5);
  // The lines are joined because the test asks only that each missing piece is named somewhere,
  // not in which line or how often.
  std::string errors;
  for (const std::string& line : t.log.errors())
    errors += line + "\n";
  for (const char* named : {"_nextdestipoint", "_cube", "\"Animals\"", "_parkingimg",
                            "LevelComplete", "RigidBody", "LoneCar"})
    EXPECT_NE(errors.find(named), std::string::npos) << named << " in\n" << errors;
  // The level in the name is 0 because FireBase was never stored in this scene.
  EXPECT_EQ(t.names(), std::vector<std::string>{"level_started_GamePlay_Success_level_0"});
}

}  // namespace
