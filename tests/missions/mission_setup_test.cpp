// The horse and lion mission scripts on the game's own gameplay scene: what each stored level
// sets up (who is at the wheel or on foot, cameras, controls, arrow, countdown, the animal of
// the action buttons), the delayed calls, the horse's button cooldowns, the lion's cage, and
// stored levels that name no level.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "characters/Human_Controller1.h"
#include "missions/HorseManager.h"
#include "missions/LionManager.h"
#include "platform/anim/animation.h"
#include "platform/core/game_object.h"
#include "platform/core/settings.h"
#include "platform/data/scene_catalog.h"
#include "platform/engine/engine.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/ui/button.h"
#include "progress/TimeCounter.h"
#include "tests/missions/gameplay_scene.h"
#include "triggers/ArrowTarget.h"
#include "triggers/playerscript.h"

namespace {

using engine::GameObject;

using mission_test::GameplayScene;

// ---- Horse

class HorseLevels : public GameplayScene, public ::testing::WithParamInterface<int> {};

// Each run loads one stored level and compares the live scene with that level's row. The order
// inside matters: the starting state is checked first, then game time is advanced to catch the
// delayed hint.
TEST_P(HorseLevels, SetUpHandsThePlayerTheTruckOrTheHorse) {
  const int32_t level = GetParam();
  play("MHorse", "HLevel", level);
  auto& mgr = component<HorseManager>("/HorseMode/Mission");
  const std::string truck = "/HorseMode/Truck";
  auto& arrow = component<ArrowTarget>(truck + "/GuideArrow");
  auto& follow = component<engine::FollowCamera>(truck + "/FollowCamera");
  auto& countdown = component<TimeCounter>("/Canvas/Timer");
  auto& body = component<engine::RigidBody>(truck);
  auto& script = component<playerscript>(truck);

  // onFoot alone settles the cameras, the control panels, the truck's body and both hints, so a
  // row lists separately just what does not follow from it.
  struct Expect {
    bool onFoot;
    float minutes, seconds;
    GameObject* anim;
    GameObject* watched;
    GameObject* arrowTarget;  // nullptr: arrow hidden
    bool truckScript;
  };
  // Rows are in level order. They are filled after play because they hold pointers read from the
  // manager of the scene just loaded; pointers taken before a load would belong to another scene.
  const Expect table[] = {
      {false, 5, 20, mgr._1sthorse.get(), nullptr, mgr._assighntargets[0].get(), true},
      {true, 6, 20, mgr._2ndlevelhorse.get(), mgr._2ndhorse.get(), nullptr, true},
      // Level 3 keeps the scene's animal for the action buttons.
      {false, 7, 20, mgr._1sthorsetruck.get() /* as the scene wires it */, nullptr,
       mgr._assighntargets[1].get(), true},
      {true, 8, 20, mgr._1sthorsetruck.get(), mgr._1sthorsetruck.get(), nullptr, false},
      {true, 9, 20, mgr._2ndhorsetruck.get(), mgr._2ndhorsetruck.get(), nullptr, false},
  };
  // Level 1 reads table[0] and level 5 reads table[4], so the parameter range and the number of
  // rows have to change together.
  const Expect& e = table[level - 1];

  EXPECT_TRUE(active("/HorseMode/Levels/Level" + std::to_string(level)));
  for (int other = 1; other <= 5; ++other)
    if (other != level) {
      EXPECT_FALSE(active("/HorseMode/Levels/Level" + std::to_string(other))) << other;
    }
  GameObject* start = at("/HorseMode/Levels/Level" + std::to_string(level) + "/Start");
  // Height is left out and 0.3 of slack is allowed, so the check is about which Start the truck
  // was put at, not its exact resting pose.
  EXPECT_NEAR(at(truck)->position().x, start->position().x, 0.3);
  EXPECT_NEAR(at(truck)->position().z, start->position().z, 0.3);

  EXPECT_EQ(countdown.Minutes, e.minutes);
  EXPECT_EQ(countdown.Seconds, e.seconds);
  EXPECT_EQ(mgr.anim.get(), e.anim);
  EXPECT_EQ(script.enabled(), e.truckScript);

  // Who is at the wheel: cameras, controls and the truck's body.
  EXPECT_EQ(active(truck + "/FollowCamera"), e.onFoot);
  EXPECT_EQ(active(truck + "/VehicleCamera"), !e.onFoot);
  EXPECT_EQ(active("/HorseMode/HUD/WalkingControls"), e.onFoot);
  EXPECT_EQ(active("/HorseMode/HUD/DrivingControls"), !e.onFoot);
  // On foot the truck's body is kinematic, so physics does not move it while the player walks; at
  // the wheel it has to be dynamic to drive.
  EXPECT_EQ(body.isKinematic, e.onFoot);
  EXPECT_EQ(active("/HorseMode/HUD/DriveHint"), !e.onFoot);
  // A null watched means the row makes no claim about the follow camera's target. It is null
  // exactly in the rows at the wheel, where that camera is switched off.
  if (e.watched) {
    EXPECT_EQ(follow.target.get(), e.watched);
  }

  EXPECT_EQ(arrow.gameObject().activeSelf(), e.arrowTarget != nullptr);
  if (e.arrowTarget) {
    EXPECT_EQ(arrow._target.get(), e.arrowTarget);
  }

  // `back` comes two seconds into a level on foot, never at the wheel.
  EXPECT_FALSE(active("/HorseMode/HUD/WalkHint"));
  // The two waits bracket the delay: at 1.9 seconds the hint must still be hidden, at 2.1 it must
  // show on foot. At the wheel the same 2.1 seconds must leave it hidden.
  seconds(1.9);
  EXPECT_FALSE(active("/HorseMode/HUD/WalkHint"));
  seconds(0.2);
  EXPECT_EQ(active("/HorseMode/HUD/WalkHint"), e.onFoot);
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

// The end of Range is exclusive, so this yields levels 1 to 5.
INSTANTIATE_TEST_SUITE_P(EveryLevel, HorseLevels, ::testing::Range(1, 6));

TEST_F(GameplayScene, HorseLevelsFourAndFiveLetAHorseOutOfTheTruckAndHideTheCoats) {
  // Both levels run in one test body, so the manager and the horse are looked up again after each
  // play; references from level 4 do not outlive the load of level 5.
  for (int32_t level : {4, 5}) {
    SCOPED_TRACE(level);
    play("MHorse", "HLevel", level);
    auto& mgr = component<HorseManager>("/HorseMode/Mission");
    GameObject* walking = level == 4 ? mgr._1sthorsetruck.get() : mgr._2ndhorsetruck.get();
    ASSERT_NE(walking, nullptr);
    // A null parent means the horse is now a root of the scene, so later movement of the truck no
    // longer carries it along.
    EXPECT_EQ(walking->parent(), nullptr) << "it leaves the truck and keeps its place";
    EXPECT_TRUE(walking->getComponent<Human_Controller1>()->enabled());
    EXPECT_FALSE(walking->getComponent<engine::RigidBody>()->isKinematic);
    // The horse's collider sits on its first child, not on the object that has the body and the
    // walker, so reordering the children would break this lookup.
    EXPECT_TRUE(walking->child(0)->getComponent<engine::MeshCollider>()->enabled());
    EXPECT_TRUE(active(level == 4 ? "/HorseMode/Levels/Level4/FarmArrow"
                                  : "/HorseMode/Levels/Level5/FarmArrow"));
    for (auto& coat : mgr._colorbtn)
      EXPECT_FALSE(coat->activeSelf());
  }
}

TEST_F(GameplayScene, HorseLevelFiveWakesTheFirstHorsesWalkerTwoSecondsInButLeavesItHidden) {
  play("MHorse", "HLevel", 5);
  auto& mgr = component<HorseManager>("/HorseMode/Mission");
  GameObject* first = mgr._1sthorsetruck.get();
  auto* walker = first->getComponent<Human_Controller1>();
  // The object's active state and the component's enabled state are separate. The delayed call
  // flips only the second, so the walker ends up enabled on a horse that is still hidden.
  EXPECT_FALSE(first->activeSelf());
  EXPECT_FALSE(walker->enabled());
  seconds(1.9);
  EXPECT_FALSE(walker->enabled());
  seconds(0.2);
  EXPECT_TRUE(walker->enabled());
  EXPECT_FALSE(first->activeSelf());
}

TEST_F(GameplayScene, HorseButtonCooldownsRunInGameTimeEachOnItsOwn) {
  // Level 2 starts on foot, which shows WalkingControls, the parent of the three buttons used
  // here.
  play("MHorse", "HLevel", 2);
  auto& mgr = component<HorseManager>("/HorseMode/Mission");
  auto& up = component<engine::Button>("/HorseMode/HUD/WalkingControls/RearUp");
  auto& idle = component<engine::Button>("/HorseMode/HUD/WalkingControls/Idle");
  auto& kick = component<engine::Button>("/HorseMode/HUD/WalkingControls/Kick");
  auto& clips = *mgr.anim->getComponent<engine::Animation>();

  // The clicks that start a cooldown are asserted, since the timing checks further down mean
  // nothing if a click did not go through.
  ASSERT_TRUE(up.click());
  EXPECT_EQ(clips.currentClip(), "Up");
  EXPECT_FALSE(up.interactable);
  EXPECT_TRUE(kick.interactable) << "the cooldowns are independent";
  ASSERT_TRUE(kick.click());
  EXPECT_FALSE(kick.interactable);
  EXPECT_TRUE(idle.click());
  EXPECT_TRUE(idle.interactable) << "idle has no cooldown";

  // Kick is still locked at 0.9 seconds and free at 1.1, which puts its cooldown at about one
  // second. Rear-up, clicked at the same moment, must still be locked then.
  seconds(0.9);
  EXPECT_FALSE(kick.interactable);
  seconds(0.2);
  EXPECT_TRUE(kick.interactable);
  EXPECT_FALSE(up.interactable);

  // Paused, the rear-up cooldown stands still.
  engine.time().setTimeScale(0);
  // Five seconds of frames at time scale 0 add no game time, so rear-up stays at 1.1 seconds. A
  // cooldown on real time would have run out here.
  seconds(5);
  EXPECT_FALSE(up.interactable);
  engine.time().setTimeScale(1);
  // Game time since the click goes from 1.1 to 2.6, still locked, and then to 2.8, free again. The
  // pause adds nothing to either figure.
  seconds(1.5);
  EXPECT_FALSE(up.interactable);
  seconds(0.2);
  EXPECT_TRUE(up.interactable);
}

// ---- Lion

TEST_F(GameplayScene, LionSetUpPerLevel) {
  // Unlike the horse's rows these carry their level, and an optional left empty marks a value that
  // the level's set-up does not decide.
  struct Row {
    int32_t level;
    bool onFoot;
    float minutes;
    std::optional<float> seconds;      // nullopt: the countdown keeps its own
    std::optional<bool> cageAnimator;  // nullopt: as the scene has it
    int arrowIndex;                    // -1: hidden
    bool truckScript;
  };
  const Row rows[] = {
      {1, false, 5, 50, std::nullopt, 0, true},    {2, false, 6, 50, false, 1, true},
      {3, true, 8, std::nullopt, true, -1, false}, {4, false, 9, 50, std::nullopt, 2, true},
      {5, false, 10, 30, false, 3, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.level);
    play("MLion", "LLevel", r.level);
    auto& mgr = component<LionManager>("/LionMode/Mission");
    auto& countdown = component<TimeCounter>("/Canvas/Timer");
    auto& cage = component<engine::Animator>("/LionMode/World/Zoo/Cage");
    auto& arrow = component<ArrowTarget>("/LionMode/Truck/GuideArrow");
    EXPECT_TRUE(cage.gameObject().activeSelf());
    EXPECT_EQ(countdown.Minutes, r.minutes);
    // The scene's countdown starts at 0 seconds.
    EXPECT_EQ(countdown.Seconds, r.seconds.value_or(0));
    // Levels 1 and 4 have no expectation here, so the animator's enabled state is not checked for
    // them.
    if (r.cageAnimator) {
      EXPECT_EQ(cage.enabled(), *r.cageAnimator);
    }
    // The cage's volume opens the door in lion mode; levels 2 and 5 only stop the controller.
    EXPECT_TRUE(cage.getBool("doorOpen"));
    EXPECT_EQ(arrow.gameObject().activeSelf(), r.arrowIndex >= 0);
    // The guard also keeps the -1 of a hidden arrow away from the cast, which would turn it into a
    // huge index.
    if (r.arrowIndex >= 0) {
      EXPECT_EQ(arrow._target.get(), mgr._assighntargets[static_cast<size_t>(r.arrowIndex)].get());
    }
    EXPECT_EQ(component<playerscript>("/LionMode/Truck").enabled(), r.truckScript);
    EXPECT_EQ(active("/LionMode/Truck/FollowCamera"), r.onFoot);
    EXPECT_EQ(active("/LionMode/HUD/WalkingControls"), r.onFoot);
    EXPECT_EQ(active("/LionMode/HUD/DrivingControls"), !r.onFoot);
    EXPECT_EQ(active("/LionMode/Levels/Level3/CageArrow"), r.level == 3);
    // onFoot cannot be used here: level 5 is at the wheel and still gets no drive hint, as does
    // level 3 on foot.
    EXPECT_EQ(active("/LionMode/HUD/DriveHint"), r.level != 3 && r.level != 5);
  }
}

TEST_F(GameplayScene, LionAnimalOfTheActionButtonsPerLevel) {
  // Level 2 keeps the scene's animal (the lion in the truck).
  const char* expected[] = {"/LionMode/Levels/Level1/Lion", "/LionMode/Truck/TruckLion",
                            "/LionMode/Truck/TruckLion", "/LionMode/Levels/Level4/Lion",
                            "/LionMode/Truck/TruckLion2"};
  for (int32_t level = 1; level <= 5; ++level) {
    SCOPED_TRACE(level);
    play("MLion", "LLevel", level);
    // Object identity is compared, not the name. In levels 2 and 3 the expected object is the same
    // TruckLion, whether the scene wired it or the level chose it.
    EXPECT_EQ(component<LionManager>("/LionMode/Mission").anim.get(), at(expected[level - 1]));
  }
}

TEST_F(GameplayScene, LionLevelThreeWalksTheLionFromTheTruckStillItsChild) {
  play("MLion", "LLevel", 3);
  auto& mgr = component<LionManager>("/LionMode/Mission");
  GameObject* lion = mgr.trucklion.get();
  // This differs from the horse's levels 4 and 5, where the animal becomes a root. The lion walks
  // with a dynamic body while its parent, the truck, is held kinematic.
  EXPECT_EQ(lion->parent(), at("/LionMode/Truck"));
  EXPECT_TRUE(lion->getComponent<Human_Controller1>()->enabled());
  EXPECT_FALSE(lion->getComponent<engine::RigidBody>()->isKinematic);
  EXPECT_EQ(component<engine::FollowCamera>("/LionMode/Truck/FollowCamera").target.get(), lion);
  EXPECT_TRUE(component<engine::RigidBody>("/LionMode/Truck").isKinematic);
  seconds(2.1);
  EXPECT_TRUE(active("/LionMode/HUD/WalkHint"));
}

TEST_F(GameplayScene, LionLevelThreeKeepsTheCountdownsSeconds) {
  // The countdown's seconds as the scene left them stay: 8 minutes plus those.
  engine.settings().setInt("MLion", 1);
  // The settings are written by hand instead of through play, so that the test can step in between
  // the first frame and the following two and give the countdown a value other than 0.
  engine.settings().setInt("LLevel", 3);
  engine.loadScene("Gameplay");
  frames(1);
  component<TimeCounter>("/Canvas/Timer").Seconds = 30;
  frames(2);
  EXPECT_EQ(component<TimeCounter>("/Canvas/Timer").Minutes, 8);
  EXPECT_EQ(component<TimeCounter>("/Canvas/Timer").Seconds, 30);
}

// ---- Stored levels that name no level

TEST_F(GameplayScene, AStoredLevelOutsideOneToFiveSetsNothingUpAndSaysSo) {
  struct Row {
    const char* flag;
    const char* key;
    const char* mode;
  };
  for (const Row& r :
       {Row{"MHorse", "HLevel", "/HorseMode"}, Row{"MLion", "LLevel", "/LionMode"}}) {
    // 0 and 6 lie just outside the valid range, -1 is negative, and 2147483647 is the largest
    // int32_t, where adding one to the level would overflow.
    for (int32_t level : {0, 6, -1, 2147483647}) {
      SCOPED_TRACE(std::string(r.key) + " " + std::to_string(level));
      // Clearing before play makes the error counts below belong to this one case, since the log
      // is shared by all eight.
      log.clear();
      play(r.flag, r.key, level);
      const std::string value = "\"" + std::string(r.key) + "\" is " + std::to_string(level);
      // For level 6 of the horse the text looked for is "HLevel" is 6, with the key in quotes.
      // Together with the next check it proves that this is the only error, not one among several.
      EXPECT_EQ(errorsNaming(value), 1);
      EXPECT_EQ(log.errors().size(), 1u) << log.errors().back();
      for (int n = 1; n <= 5; ++n)
        EXPECT_FALSE(active(std::string(r.mode) + "/Levels/Level" + std::to_string(n)));
      // The countdown keeps its 0 minutes and time still runs at normal speed, so a refused level
      // leaves the game neither timed nor paused.
      EXPECT_EQ(component<TimeCounter>("/Canvas/Timer").Minutes, 0);
      EXPECT_EQ(engine.time().timeScale(), 1);
      // The lion's cage belongs to the world, shown whatever the level.
      if (std::string(r.flag) == "MLion") {
        EXPECT_TRUE(active("/LionMode/World/Zoo/Cage"));
      }
    }
  }
}

}  // namespace
