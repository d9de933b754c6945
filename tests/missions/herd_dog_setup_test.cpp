// The sheep, cow, deer and dog mission scripts on the game's own gameplay scene: what each
// stored level sets up (at the wheel or on foot, cameras, controls, the truck's trigger script,
// arrow, countdown, mission text, the animal of the action buttons), the animals let out of
// the truck, the delayed `back`, the action buttons, and stored levels that name no level.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "characters/Human_Controller1.h"
#include "missions/TypingText.h"
#include "platform/anim/animation.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/settings.h"
#include "platform/data/scene_catalog.h"
#include "platform/engine/engine.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/ui/button.h"
#include "progress/TimeCounter.h"
#include "tests/missions/gameplay_scene.h"
#include "tests/support/truck_bed.h"
#include "triggers/ArrowTarget.h"
#include "triggers/playerscript.h"

namespace {

using engine::GameObject;

// Adds to the shared mission fixture a start that can seed the countdown and three helpers for
// what a path look-up alone can't tell. `placeInScene` reads a position from a second copy of the
// scene that is not played, `expectWhereItStoodInTheBed` compares that with the played one, and
// `field` reads what a mission script holds by its wiring key. `play` here hides the fixture's own
// version, so a call from these tests or from `HerdLevels` gets this one.
class Gameplay : public mission_test::GameplayScene {
 protected:
  /// Starts the level; `countdownSeconds` stands in the countdown from the set-up's frame on.
  void play(const char* flag, const char* levelKey, int32_t level, float countdownSeconds = 0) {
    test_support::loadLevel(engine, flag, levelKey, level);
    // The countdown can only be reached once the new scene is in, which takes this first frame.
    // The seconds are written before the other two frames, in which the set-up runs, so a set-up
    // that assigns seconds overwrites the seed and one that doesn't leaves it standing.
    frames(1);
    component<TimeCounter>("/Canvas/Timer").Seconds = countdownSeconds;
    frames(2);
  }
  /// Where the object at `path` stands in its parent's frame as the scene file lays it out,
  /// before any level is set up.
  engine::Vec3 placeInScene(const std::string& path) {
    std::string error;
    // A fresh catalog and scene, apart from the engine's, so the position is the laid-out one even
    // when a level would move the object or take it from its parent. The scene is gone when this
    // returns, which is why a position is handed back and not the object.
    auto catalog = engine::SceneCatalog::open(RC_SOURCE_DIR, {}, error);
    if (!catalog) throw std::runtime_error(error);
    std::unique_ptr<engine::Scene> scene = catalog->build("Gameplay", error);
    if (!scene) throw std::runtime_error(error);
    GameObject* o = scene->findPath(path);
    if (!o) throw std::runtime_error("no " + path + " in Gameplay");
    return o->localPosition();
  }
  /// An animal let out of `truck` stands where the truck carried it: on the bed's floor.
  void expectWhereItStoodInTheBed(const GameObject& truck, const GameObject& animal,
                                  engine::Vec3 inBed) {
    // The set-up moves the truck to the level's start and the animal no longer has it as parent,
    // so neither its world nor its local position can be held against the layout. Taken back into
    // the truck's frame, it can be compared with `inBed`, which was local to the truck.
    const engine::Vec3 local = test_support::inTruckFrame(truck, animal.position());
    EXPECT_LT(engine::distance(local, inBed), 1e-3) << "it keeps its place in the world";
    EXPECT_NEAR(animal.position().y, test_support::kBedHeight, 1e-4) << "on the bed's floor";
  }
  /// The object that the mission script at `scriptPath` holds in the field `key` (its
  /// element `element` for a list), read through the registry by its wiring key.
  GameObject* field(const std::string& scriptPath, const std::string& key,
                    std::optional<size_t> element = std::nullopt) {
    GameObject* o = at(scriptPath);
    if (!o) return nullptr;
    // The first component whose registered kind knows the key answers; components without a kind
    // or without that key are passed over. Only when none has it is a failure recorded.
    for (auto& c : o->components()) {
      const engine::ComponentKind* kind = engine::Registry::global().kindOf(*c);
      const engine::FieldInfo* info = kind ? kind->field(key) : nullptr;
      if (!info) continue;
      engine::FieldValue value = info->read(*c);
      if (element) {
        auto& list = std::get<engine::FieldArray>(value.value);
        // An index past the end gives null without recording a failure, unlike an unknown key.
        if (*element >= list.size()) return nullptr;
        // `list` lives inside `value`, so the element is copied out first; assigning it straight
        // to `value` would replace the list while its own element is still being read.
        engine::FieldValue item = list[*element];
        value = std::move(item);
      }
      return std::get<engine::ObjectRef>(value.value).get();
    }
    ADD_FAILURE() << scriptPath << " has no field " << key;
    return nullptr;
  }
};

// ---- Sheep, cow and deer

struct LevelText {
  // Compared letter for letter with what the mission text has typed, so spelling, double dots and
  // trailing spaces in the tables below are part of the expectation.
  const char* text;
  float minutes, seconds;
};

/// One herd mode as its environment lays it out.
struct Herd {
  const char* flag;
  const char* key;
  const char* root;
  const char* manager;
  const char* levelAnimal1;  // under Levels/
  const char* levelAnimal2;
  const char* truckAnimal1;  // under Truck/
  const char* truckAnimal2;
  const char* arrow4;  // under Levels/
  const char* arrow5;
  // Child indices from the let-out animal down to the object with its mesh collider: {0, 0} is the
  // first child of the first child. For the cow mode this is the way through `Cow`, the one walked
  // out in level 4; the buffalo's collider sits directly on its child 0.
  std::vector<size_t> colliderPath;
  // True where level 5 starts at the wheel with the second animal still in the truck, instead of
  // on foot with it let out.
  bool drivesLevelFive;
  // Level n is at index n - 1.
  std::array<LevelText, 5> levels;
};

// The values are matched to the members of `Herd` by position, so a member added or moved there
// has to be followed in all three tables.
const Herd kSheep{
    "MSheep",
    "SLevel",
    "/SheepMode",
    "SheepManager",
    "Level1/Sheep",
    "Level2/Sheep",
    "FirstSheep",
    "SecondSheep",
    "Level4/PenArrow",
    "Level5/PenArrow",
    {1},
    false,
    {{{"A landLord purcahse some sheeps from Animal Market. Go to Animal Market to bring them.", 6,
       30},
      {"Take Sheep to truck.", 7, 30},
      {"Take these Sheeps to LandLord Farm.", 8, 30},
      {"Take first Sheep into farm.", 9, 30},
      {"Take Second Sheep into farm.", 10, 30}}},
};
// The mode with two kinds of animal: the cow is the first and the buffalo the second, and level 5
// is driven.
const Herd kCow{
    "MCow",
    "CLevel",
    "/CowMode",
    "CowManager",
    "Level1/Cow",
    "Level2/Buffalo",
    "Cow",
    "Buffalo",
    "Level4/PenArrow",
    "Level5/PaddockArrow",
    {0, 0},
    true,
    {{{"A LandLord purchase cow and buffalo from Animal Market. Go to Animal Market to bring "
       "them.",
       5, 30},
      {"Take Buffalo in to the truck", 6, 30},
      {"Take them to city farm of landlord", 7, 30},
      {"Take Cow into Farm", 8, 30},
      {"Drive Truck to next farm ahead to you and take buffalo in farm", 9, 30}}},
};
const Herd kDeer{
    "MDeer",
    "DLevel",
    "/DeerMode",
    "DeerManager",
    "Level1/Deer",
    "Level2/Deer",
    "FirstDeer",
    "SecondDeer",
    "Level4/CageArrow",
    "Level5/CageArrow",
    {0},
    false,
    {{{"Zoo Owner want add more animals in zoo collection..Go to jungle and take Deer ", 5, 30},
      {"Take Deer to truck", 6, 30},
      {"Take them to Zoo Safely..", 7, 30},
      {"Take first Deer in the cage", 8, 30},
      {"Take Second Deer in the cage", 9, 30}}},
};

// Points at one of the constant tables above, which live as long as the program, so the test
// parameters can be copied freely.
struct HerdLevel {
  const Herd* herd;
  int32_t level;
};

// Found by GoogleTest through the argument's type; without it a failing case would be shown as the
// raw bytes of the struct.
void PrintTo(const HerdLevel& l, std::ostream* out) {
  *out << l.herd->manager << " level " << l.level;
}

// GoogleTest accepts only letters, digits and underscores in such a name, and it must be unique.
// The manager's name fits, as in `SheepManagerLevel1`, where the root with its slash would not.
std::string herdLevelName(const ::testing::TestParamInfo<HerdLevel>& info) {
  return std::string(info.param.herd->manager) + "Level" + std::to_string(info.param.level);
}

// Three herds with five levels each: fifteen cases.
std::vector<HerdLevel> everyHerdLevel() {
  std::vector<HerdLevel> all;
  for (const Herd* h : {&kSheep, &kCow, &kDeer})
    for (int32_t n = 1; n <= 5; ++n)
      all.push_back({h, n});
  return all;
}

// `Gameplay` also serves plain `TEST_F` tests, so the parameter is mixed in here and not in the
// fixture itself.
class HerdLevels : public Gameplay, public ::testing::WithParamInterface<HerdLevel> {};

// Works out from the herd and the level number what the set-up should leave behind, then checks
// the scene against it. The cow's level 5 is the exception that runs through most of the
// conditions.
TEST_P(HerdLevels, SetUpHandsThePlayerTheTruckOrAnAnimal) {
  const Herd& h = *GetParam().herd;
  const int32_t n = GetParam().level;
  // Half speed beforehand makes the reset to 1 visible. The waits further down also count on it,
  // since they take a frame as a full sixtieth of a second.
  engine.time().setTimeScale(0.5f);
  play(h.flag, h.key, n);
  const std::string root = h.root;
  const std::string truck = root + "/Truck";
  const std::string levels = root + "/Levels/";
  const std::string mission = root + "/Mission";

  const bool cowFive = h.drivesLevelFive && n == 5;
  // Levels 1 and 3 are driven. Level 5 is walked by the sheep and the deer but driven in the cow
  // mode.
  const bool onFoot = (n == 2 || n == 4 || n == 5) && !cowFive;
  // Levels 2 to 5 switch the truck's trigger script off, but the cow's level 5.
  const bool truckScript = n == 1 || cowFive;
  // A truck animal let out to walk is a top-level object.
  const std::string truckAnimal1 = (n == 4 ? "/" : truck + "/") + h.truckAnimal1;
  // For level 5 this gives `/SecondSheep` in the sheep mode, but `/CowMode/Truck/Buffalo` in the
  // cow mode, where the animal has not left the truck.
  const std::string truckAnimal2 = (n == 5 && !cowFive ? "/" : truck + "/") + h.truckAnimal2;
  // In the cow mode, levels 1 to 5 give `Level1/Cow` and `Level2/Buffalo` under Levels, then
  // `Truck/Cow`, the top-level `/Cow`, and `Truck/Buffalo`.
  const std::string animPath = n == 1   ? levels + h.levelAnimal1
                               : n == 2 ? levels + h.levelAnimal2
                               : n == 5 ? truckAnimal2
                                        : truckAnimal1;  // level 3: as the scene wires it
  // The arrow's target by index into `_assighntargets`; -1: hidden.
  const int arrowIndex = n == 1 ? 0 : n == 3 ? 1 : cowFive ? 2 : -1;

  EXPECT_EQ(engine.time().timeScale(), 1) << "the set-up runs the game at normal speed";
  for (int other = 1; other <= 5; ++other)
    EXPECT_EQ(active(levels + "Level" + std::to_string(other)), other == n) << other;
  GameObject* start = at(levels + "Level" + std::to_string(n) + "/Start");
  // Only x and z are held against the start marker; the height is left out.
  EXPECT_NEAR(at(truck)->position().x, start->position().x, 0.3);
  EXPECT_NEAR(at(truck)->position().z, start->position().z, 0.3);

  auto& countdown = component<TimeCounter>("/Canvas/Timer");
  EXPECT_EQ(countdown.Minutes, h.levels[n - 1].minutes);
  // `play` put 0 in the seconds, so the 30 found here was written by the set-up.
  EXPECT_EQ(countdown.Seconds, h.levels[n - 1].seconds);
  // Compares the objects themselves, which matters because names repeat: the sheep of levels 1 and
  // 2 are both called `Sheep`.
  EXPECT_EQ(field(mission, "anim"), at(animPath));
  EXPECT_EQ(component<playerscript>(truck).enabled(), truckScript);

  // Who is at the wheel: cameras, controls and the truck's body.
  EXPECT_EQ(active(truck + "/FollowCamera"), onFoot);
  EXPECT_EQ(active(truck + "/VehicleCamera"), !onFoot);
  EXPECT_EQ(active(root + "/HUD/WalkingControls"), onFoot);
  EXPECT_EQ(active(root + "/HUD/DrivingControls"), !onFoot);
  EXPECT_EQ(component<engine::RigidBody>(truck).isKinematic, onFoot);
  EXPECT_EQ(active(root + "/HUD/DriveHint"), !onFoot);
  auto& follow = component<engine::FollowCamera>(truck + "/FollowCamera");
  // Levels 1 and 3 have no walking animal, so what the follow camera is aimed at is left open
  // there.
  if (n == 2) {
    EXPECT_EQ(follow.target.get(), at(levels + h.levelAnimal2));
  }
  if (n >= 4) {
    EXPECT_EQ(follow.target.get(), at(animPath)) << "also in the cow's level 5, unseen yet";
  }

  auto& arrow = component<ArrowTarget>(truck + "/GuideArrow");
  EXPECT_EQ(arrow.gameObject().activeSelf(), arrowIndex >= 0);
  if (arrowIndex >= 0) {
    EXPECT_EQ(arrow._target.get(),
              field(mission, "_assighntargets", static_cast<size_t>(arrowIndex)));
  }

  // The animals in the truck and the level's own objects.
  EXPECT_EQ(active(truckAnimal1), n >= 2 && n <= 4);
  // Together with the line above: neither animal shows in level 1, the first in level 2, both in
  // levels 3 and 4, and only the second in level 5. In a level that lets one out, its path is the
  // top-level one, so this also finds it outside the truck.
  EXPECT_EQ(active(truckAnimal2), n >= 3);
  EXPECT_EQ(active(truck + "/LoadingRamp"), n == 2);
  EXPECT_EQ(active(levels + h.arrow4), n == 4);
  EXPECT_EQ(active(levels + h.arrow5), n == 5);

  // The text is typed out within two seconds; `back` comes two seconds into a level on foot.
  seconds(1.9);
  // With the three frames of `play`, this is frame 117, or 1.95 seconds; the next wait ends at
  // frame 129, or 2.15 seconds. The two checks stand on either side of the two-second delay.
  EXPECT_FALSE(active(root + "/HUD/WalkHint"));
  seconds(0.2);
  EXPECT_EQ(active(root + "/HUD/WalkHint"), onFoot);
  EXPECT_EQ(component<TypingText>("/Canvas/MissionText").typedText(),
            std::string(h.levels[n - 1].text));
  // The message is evaluated only when the check fails, so `front()` is not called on an empty
  // list.
  EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, HerdLevels, ::testing::ValuesIn(everyHerdLevel()),
                         herdLevelName);

TEST_F(Gameplay, ATruckAnimalLetOutKeepsItsPlaceInTheBedWithItsColliderOn) {
  struct Row {
    const Herd* herd;
    int32_t level;
  };
  // The herd levels that let a truck animal out. The cow's level 5 is left out because its buffalo
  // stays aboard; it has its own test below.
  for (Row r : {Row{&kSheep, 4}, Row{&kSheep, 5}, Row{&kCow, 4}, Row{&kDeer, 4}, Row{&kDeer, 5}}) {
    const Herd& h = *r.herd;
    SCOPED_TRACE(std::string(h.manager) + " level " + std::to_string(r.level));
    const std::string truck = std::string(h.root) + "/Truck";
    // Level 4 walks the first animal and level 5 the second.
    const char* walking = r.level == 4 ? h.truckAnimal1 : h.truckAnimal2;
    const char* staying = r.level == 4 ? h.truckAnimal2 : h.truckAnimal1;
    const engine::Vec3 inBed = placeInScene(truck + "/" + walking);
    play(h.flag, h.key, r.level);
    GameObject* animal = engine.scene().findPath("/" + std::string(walking));
    ASSERT_NE(animal, nullptr) << "a top-level object now";
    // Looked up directly, because `at` would record a failure for the null that is wanted here.
    EXPECT_EQ(engine.scene().findPath(truck + "/" + walking), nullptr);
    expectWhereItStoodInTheBed(*at(truck), *animal, inBed);
    EXPECT_TRUE(animal->getComponent<Human_Controller1>()->enabled());
    EXPECT_FALSE(animal->getComponent<engine::RigidBody>()->isKinematic);
    GameObject* holder = animal;
    // Follows the child indices one step at a time; once a step finds nothing, the holder stays
    // null and the assertion after the loop reports it.
    for (size_t i : h.colliderPath)
      holder = holder ? holder->child(i) : nullptr;
    ASSERT_NE(holder, nullptr);
    EXPECT_TRUE(holder->getComponent<engine::MeshCollider>()->enabled());
    // The tag is expected on the object that carries the collider, not on the animal's top object.
    EXPECT_EQ(holder->tag(), "animal");
    // The other one stays in the truck, as it stood.
    GameObject* other = engine.scene().findPath(truck + "/" + staying);
    ASSERT_NE(other, nullptr);
    // In level 4 the second animal is still aboard and shown; in level 5 the first is there but
    // hidden.
    EXPECT_EQ(other->activeSelf(), r.level == 4);
    EXPECT_TRUE(other->getComponent<engine::RigidBody>()->isKinematic);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
  }
}

// The reverse of the let-out animals above: walking script off, collider off and body kinematic,
// though the buffalo is shown.
TEST_F(Gameplay, CowLevelFiveKeepsTheBuffaloInTheTruckUntilTheParking) {
  play("MCow", "CLevel", 5);
  GameObject* buffalo = at("/CowMode/Truck/Buffalo");
  ASSERT_NE(buffalo, nullptr);
  EXPECT_TRUE(buffalo->activeSelf());
  EXPECT_FALSE(buffalo->getComponent<Human_Controller1>()->enabled());
  EXPECT_FALSE(buffalo->child(0)->getComponent<engine::MeshCollider>()->enabled());
  EXPECT_TRUE(buffalo->getComponent<engine::RigidBody>()->isKinematic);
  seconds(2.1);
  EXPECT_FALSE(active("/CowMode/HUD/WalkHint")) << "no delayed back at the wheel";
}

// ---- Dog

TEST_F(Gameplay, DogSetUpPerLevel) {
  struct Row {
    int32_t level;
    bool onFoot;
    float minutes;
    float seconds;           // with 30 in the countdown before the set-up
    const char* anim;        // from the top of the scene
    int arrowIndex;          // -1: hidden; -2: left as the scene has it
    // Relative to `/DogMode/`.
    const char* shownThere;  // the level's own destination, or nullptr
    const char* text;
  };
  const Row rows[] = {
      {1, false, 5, 10, "/DogMode/World/FriendHouse/Dog", 0, nullptr,
       "Land Lord bought a dog from his friend. Go to friend house to pick the dog."},
      {2, true, 6, 30, "/DogMode/World/FriendHouse/Dog", -2, "Truck/LoadingRamp",
       "Take Dog to Truck."},
      {3, false, 7, 30, "/DogMode/Truck/TruckDog", 1, "Truck/TruckDog",
       "Take Dog to hospital for checkup."},
      {4, true, 8, 30, "/DogMode/Levels/Level4/Dog", -2, "Truck/DogPickup",
       "Take Dog to truck and move to the farm."},
      // Out of the truck: a top-level object now.
      {5, true, 9, 30, "/TruckDog", -1, "Levels/Level5/KennelArrow",
       "Take Dog to the farm for protection of farm."},
  };
  // One engine plays all five levels in turn. Each `play` loads the scene again, so objects are
  // looked up anew in every round.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.level);
    // Keeps the error check at the end of the round to this level's own errors.
    log.clear();
    // The seed of 30 tells a written value from a kept one: level 1 must replace it with 10, while
    // the other levels must still show 30.
    play("MDog", "DogLevel", r.level, 30);
    const std::string truck = "/DogMode/Truck";
    auto& countdown = component<TimeCounter>("/Canvas/Timer");
    EXPECT_EQ(countdown.Minutes, r.minutes);
    EXPECT_EQ(countdown.Seconds, r.seconds) << "levels 2 to 5 keep the countdown's seconds";
    GameObject* anim = field("/DogMode/Mission", "anim");
    EXPECT_EQ(anim, at(r.anim));
    // Here both driven levels keep the trigger script on; in the herd modes level 3 switches it
    // off.
    EXPECT_EQ(component<playerscript>(truck).enabled(), !r.onFoot);
    EXPECT_EQ(component<engine::RigidBody>(truck).isKinematic, r.onFoot);
    EXPECT_EQ(active(truck + "/FollowCamera"), r.onFoot);
    EXPECT_EQ(active(truck + "/VehicleCamera"), !r.onFoot);
    EXPECT_EQ(active("/DogMode/HUD/WalkingControls"), r.onFoot);
    EXPECT_EQ(active("/DogMode/HUD/DrivingControls"), !r.onFoot);
    EXPECT_EQ(active("/DogMode/HUD/DriveHint"), !r.onFoot);
    if (r.onFoot) {
      EXPECT_EQ(component<engine::FollowCamera>(truck + "/FollowCamera").target.get(), anim);
    }
    if (r.shownThere) {
      EXPECT_TRUE(active("/DogMode/" + std::string(r.shownThere)));
    }

    auto& arrow = component<ArrowTarget>(truck + "/GuideArrow");
    // Levels 2 and 4, marked -2, must show the arrow although they are on foot, unlike the herd's
    // walking levels.
    EXPECT_EQ(arrow.gameObject().activeSelf(), r.arrowIndex != -1);
    if (r.arrowIndex >= 0) {
      EXPECT_EQ(arrow._target.get(),
                field("/DogMode/Mission", "_assighntargets", static_cast<size_t>(r.arrowIndex)));
    }
    if (r.arrowIndex == -2) {
      EXPECT_EQ(arrow._target.get(), at("/DogMode/World/Farm/Barn")) << "as the scene wires it";
    }

    // `back` comes one second into a level on foot.
    seconds(0.9);
    EXPECT_FALSE(active("/DogMode/HUD/WalkHint"));
    seconds(0.2);
    EXPECT_EQ(active("/DogMode/HUD/WalkHint"), r.onFoot);
    // Brings the total to 2.15 seconds, by which time the text has been typed out.
    seconds(1);
    EXPECT_EQ(component<TypingText>("/Canvas/MissionText").typedText(), std::string(r.text));
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
  }
}

TEST_F(Gameplay, DogLevelFiveLetsTheDogOutWhereItStoodInTheBed) {
  // The layout is read from its own copy of the scene, since in the played one the dog has already
  // left the truck.
  const engine::Vec3 inBed = placeInScene("/DogMode/Truck/TruckDog");
  play("MDog", "DogLevel", 5);
  EXPECT_EQ(engine.scene().findPath("/DogMode/Truck/TruckDog"), nullptr);
  GameObject* dog = at("/TruckDog");
  ASSERT_NE(dog, nullptr);
  EXPECT_TRUE(dog->activeSelf());
  expectWhereItStoodInTheBed(*at("/DogMode/Truck"), *dog, inBed);
  EXPECT_TRUE(dog->getComponent<Human_Controller1>()->enabled());
  EXPECT_FALSE(dog->getComponent<engine::RigidBody>()->isKinematic);
  EXPECT_TRUE(dog->child(0)->getComponent<engine::MeshCollider>()->enabled());
  EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

// ---- All four

struct Mode {
  const char* flag;
  const char* key;
  const char* root;
  // The operation names wired to the buttons, compared as strings.
  const char* upOperation;
  const char* kickOperation;
};
// The cow and deer use the operations named for the sheep, and the dog those named for the lion.
// These must match the wiring, not the animal.
const Mode kModes[] = {
    {"MSheep", "SLevel", "/SheepMode", "_upmoveSheep", "_kickSheep"},
    {"MCow", "CLevel", "/CowMode", "_upmoveSheep", "_kickSheep"},
    {"MDeer", "DLevel", "/DeerMode", "_upmoveSheep", "_kickSheep"},
    {"MDog", "DogLevel", "/DogMode", "_upmoveLion", "_kickLion"},
};

TEST_F(Gameplay, ActionButtonsDriveTheAnimalOfTheLevelWithNoCooldown) {
  for (const Mode& m : kModes) {
    SCOPED_TRACE(m.root);
    // Level 2 is on foot in all four modes, so the walking controls are up and there is an animal
    // for the buttons to move.
    play(m.flag, m.key, 2);
    const std::string controls = std::string(m.root) + "/HUD/WalkingControls/";
    auto& up = component<engine::Button>(controls + "RearUp");
    auto& idle = component<engine::Button>(controls + "Idle");
    auto& kick = component<engine::Button>(controls + "Kick");
    ASSERT_EQ(up.onClick.size(), 1u);
    EXPECT_EQ(up.onClick[0].operation, m.upOperation);
    EXPECT_EQ(kick.onClick[0].operation, m.kickOperation);
    // The animation is taken from the object the mission holds in `anim`, so the clips seen are
    // those of this level's animal.
    auto& clips =
        *field(std::string(m.root) + "/Mission", "anim")->getComponent<engine::Animation>();
    ASSERT_TRUE(up.click());
    EXPECT_EQ(clips.currentClip(), "Up");
    // Read straight after the click, and the next button is clicked without a frame in between: a
    // cooldown would show here as a button that can't be pressed.
    EXPECT_TRUE(up.interactable);
    ASSERT_TRUE(kick.click());
    EXPECT_EQ(clips.currentClip(), "Kick");
    EXPECT_TRUE(kick.interactable);
    ASSERT_TRUE(idle.click());
    EXPECT_EQ(clips.currentClip(), "Idle");
  }
}

TEST_F(Gameplay, AStoredLevelOutsideOneToFiveSetsNothingUpAndSaysSo) {
  for (const Mode& m : kModes) {
    // The neighbours of the valid range on both sides, a negative number and the largest one, for
    // each of the four modes.
    for (int32_t level : {0, 6, -1, INT_MAX}) {
      SCOPED_TRACE(std::string(m.key) + " " + std::to_string(level));
      log.clear();
      play(m.flag, m.key, level);
      // For the sheep and level 6 this is `"SLevel" is 6`, with the key in quotes.
      const std::string value = "\"" + std::string(m.key) + "\" is " + std::to_string(level);
      EXPECT_EQ(errorsNaming(value), 1);
      // With the check above, the one error logged is the one that names the key and its value.
      EXPECT_EQ(log.errors().size(), 1u) << log.errors().back();
      for (int n = 1; n <= 5; ++n)
        EXPECT_FALSE(active(std::string(m.root) + "/Levels/Level" + std::to_string(n)));
      EXPECT_EQ(component<TimeCounter>("/Canvas/Timer").Minutes, 0);
      EXPECT_EQ(component<TypingText>("/Canvas/MissionText").typedText(), "");
      // The driving controls are still shown although no level was set up.
      EXPECT_TRUE(active(std::string(m.root) + "/HUD/DrivingControls"));
    }
  }
}

}  // namespace
