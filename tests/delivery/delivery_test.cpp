// The farm, cage and zoo volumes: which animal completes which mode, the order of the success
// steps, the unlock each writes, and the lion's door sequence.

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/anim/animation.h"
#include "tests/truck/trigger_scene.h"
#include "triggers/detectanimal.h"
#include "triggers/levecomletee.h"

namespace {

using engine::GameObject;
using trigger_test::onOff;
using trigger_test::SentEvent;

// The stored keys and the event name that belong to one mode. The event is only the middle part of
// what is sent: the tests expect level_started_ before it and _4 after it, whichever level is
// played.
struct ModeKeys {
  const char* flag;
  const char* levelKey;
  const char* unlockKey;
  const char* event;
};
// Deer takes the D prefix, so the dog's keys spell out Dog; mixing them up would make a case read
// the other animal's count.
const std::vector<ModeKeys> kModes = {
    {"MHorse", "HLevel", "HUnlockLevels", "GamePlay_Success_Horse_level"},
    {"MLion", "LLevel", "LUnlockLevels", "GamePlay_Success_Lion_level"},
    {"MSheep", "SLevel", "SUnlockLevels", "GamePlay_Success_Sheep_level"},
    {"MCow", "CLevel", "CUnlockLevels", "GamePlay_Success_Cow_level"},
    {"MDeer", "DLevel", "DUnlockLevels", "GamePlay_Success_Deer_level"},
    {"MDog", "DogLevel", "DogUnlockLevels", "GamePlay_Success_Dog_level"},
};
// Compares the text, not the pointers, and returns a reference into kModes, which lives as long as
// the program. An unknown flag throws, so a mistyped case fails instead of running with no mode.
const ModeKeys& keysOf(std::string_view flag) {
  for (auto& m : kModes)
    if (m.flag == flag) return m;
  throw std::invalid_argument("no such mode");
}

/// The unlock count stored before a case: what the level screen stores at its first showing,
/// below every count a success writes, so an unwritten count reads 1.
constexpr int kCountBefore = 1;

// One scene with both volumes wired to the same panel, so a test can send the same animal through
// either. The usual order is useMode, animal, start, frame, then onTriggerEnter called directly on
// the chosen volume.
struct DeliveryScene : trigger_test::TriggerScene {
  DeliveryScene() {
    // Starts inactive, as the standing horses do, so that an active panel later can only come from
    // a completion.
    panel = &object("LevelComplete", nullptr, "Untagged", false);
    lionControls = &object("LionControls");
    for (const char* name : {"StandingHorse", "StandingHorse1"})
      standing.push_back(&object(name, nullptr, "Untagged", false));
    door = &object("CageDoor").addComponent<engine::Animator>();
    door->parameters = {"doorOpen"};
    GameObject& farm = object("Farm");
    detect = &farm.addComponent<detectanimal>();
    detect->_levelComplete = panel;
    detect->lioncontrols = lionControls;
    // The order matters: the tests expect the tag animal to show entry 0 and animal1 to show entry
    // 1.
    detect->_horse = {engine::ObjectRef(standing[0]), engine::ObjectRef(standing[1])};
    detect->_door = door;
    plain = &object("Zoo").addComponent<levecomletee>();
    plain->_levelcomplete = panel;
    set("FireBase", 4);
    // Watching the panel puts "shown LevelComplete" into events, in sequence with the success
    // event, which lets the tests compare their order.
    watch(*panel);
  }

  /// A walking animal: its scene object, with its tagged collider on child 0.
  engine::BoxCollider& animal(const std::string& name, const std::string& tag) {
    GameObject& a = object(name);
    auto& clips = a.addComponent<engine::Animation>();
    clips.clips = {"Walk", "Idle"};
    clips.clip = "Walk";
    // Kept in creation order, so walking[0] is the first animal a test makes. The returned
    // collider is its child, and the volumes have to climb from it to the animal.
    walking.push_back(&a);
    return volume(name + "Collider", tag, &a);
  }
  // Turns one mode on and stores its level and unlock count, then installs the probe. An
  // unlockBefore above the level's own unlock stands for a replay.
  void useMode(std::string_view flag, int level, int unlockBefore = kCountBefore) {
    const ModeKeys& m = keysOf(flag);
    set(m.flag, 1);
    set(m.levelKey, level);
    set(m.unlockKey, unlockBefore);
    unlockKey = m.unlockKey;
    // The text is produced when an event is recorded, not at the end of the test, so each event
    // carries the time scale, panel state and unlock count of that moment. That is how the tests
    // prove the order of the steps. It captures this, so the scene must stay where it was built.
    probe = [this] {
      return "timescale=" + std::to_string(static_cast<int>(timeScale())) +
             " panel=" + onOff(panel->activeSelf()) + " unlock=" + std::to_string(get(unlockKey));
    };
  }

  GameObject* panel;
  GameObject* lionControls;
  std::vector<GameObject*> standing;
  std::vector<GameObject*> walking;
  engine::Animator* door;
  detectanimal* detect;
  levecomletee* plain;
  std::string unlockKey;
};

// Lets a single-case test use the scene's members directly. The tests that loop over cases build a
// DeliveryScene per pass instead, since a fixture is made only once per test.
class Delivery : public ::testing::Test, public DeliveryScene {};

/// What a success of the delivery volumes looks like from the panel to the event: frozen,
/// panel up, the unlock (stored before as 1) not yet written.
const char* const kFrozenNoUnlock = "timescale=0 panel=on unlock=1";

// --- detectanimal ----------------------------------------------------------------------------

TEST(DeliveryFarm, HorsesAreSwappedForTheStandingOnesAndTheLevelCompletes) {
  struct Case {
    const char* tag;
    int level;
    size_t standingShown;
    int unlock;
  };
  // The tag picks the standing horse, and the unlock is the level plus one: level 4 stores 5,
  // level 5 stores 6.
  for (const Case& c : std::vector<Case>{{"animal", 4, 0, 5}, {"animal1", 5, 1, 6}}) {
    SCOPED_TRACE(c.tag);
    DeliveryScene t;
    t.useMode("MHorse", c.level);
    auto& horse = t.animal("Horse", c.tag);
    t.start();
    t.frame();
    t.detect->onTriggerEnter(horse);
    EXPECT_FALSE(t.walking[0]->activeSelf()) << "the walking horse disappears";
    EXPECT_TRUE(t.standing[c.standingShown]->activeSelf());
    EXPECT_FALSE(t.standing[1 - c.standingShown]->activeSelf());
    // Time scale 0, the panel, the event, then the unlock.
    EXPECT_EQ(t.events, (std::vector<SentEvent>{
                            {"shown LevelComplete", kFrozenNoUnlock},
                            {"level_started_GamePlay_Success_Horse_level_4", kFrozenNoUnlock}}));
    EXPECT_EQ(t.get("HUnlockLevels"), c.unlock);
  }
}

TEST(DeliveryFarm, HerdAndDogModesCompleteWithNoBound) {
  for (const char* flag : {"MSheep", "MCow", "MDeer", "MDog"}) {
    SCOPED_TRACE(flag);
    DeliveryScene t;
    // Level 5 is chosen because levecomletee writes no unlock for these modes at that level, while
    // detectanimal stores 6.
    t.useMode(flag, 5);
    auto& a = t.animal("Animal", "animal");
    t.start();
    t.frame();
    t.detect->onTriggerEnter(a);
    EXPECT_EQ(t.events,
              (std::vector<SentEvent>{
                  {"shown LevelComplete", kFrozenNoUnlock},
                  {"level_started_" + std::string(keysOf(flag).event) + "_4", kFrozenNoUnlock}}));
    EXPECT_EQ(t.get(keysOf(flag).unlockKey), 6);
    EXPECT_TRUE(t.walking[0]->activeSelf()) << "only horses are swapped";
  }
}

// Replaying an earlier level completes it as before, but the levels already open stay open:
// the stored count is kept when the level's own unlock is not above it.
TEST(DeliveryReplay, AnEarlierLevelKeepsTheHigherCountThroughEitherVolume) {
  struct Case {
    const char* flag;
    int level;
    int stored;
  };
  // In the first six cases level 2 would unlock 3, below the stored 5. Horse level 5 and dog level
  // 3 would unlock 6 and 4, exactly what is stored.
  const std::vector<Case> cases = {
      {"MHorse", 2, 5}, {"MLion", 2, 5},  {"MSheep", 2, 5}, {"MCow", 2, 5}, {"MDeer", 2, 5},
      {"MDog", 2, 5},   {"MHorse", 5, 6}, {"MCow", 1, 6},   {"MDog", 3, 4},  // the level's own
                                                                             // unlock equals the
                                                                             // count
  };
  for (const Case& c : cases) {
    // Both volumes must keep the higher count, so each case runs once through each of them.
    for (bool plainVolume : {false, true}) {
      SCOPED_TRACE(std::string(c.flag) + " level " + std::to_string(c.level) +
                   (plainVolume ? " levecomletee" : " detectanimal"));
      DeliveryScene t;
      t.useMode(c.flag, c.level, c.stored);
      auto& a = t.animal("Animal", "animal");
      t.start();
      t.frame();
      if (plainVolume)
        t.plain->onTriggerEnter(a);
      else
        t.detect->onTriggerEnter(a);
      t.run(5.5);  // the lion's door sequence
      // The replay completes as any other: panel shown, success recorded.
      EXPECT_EQ(
          t.events,
          (std::vector<SentEvent>{
              {"shown LevelComplete", "timescale=0 panel=on unlock=" + std::to_string(c.stored)},
              {"level_started_" + std::string(keysOf(c.flag).event) + "_4",
               "timescale=0 panel=on unlock=" + std::to_string(c.stored)}}));
      // Because the count never changes, the events above expect the same number for every mode,
      // even for the lion, whose unlock step comes before its event.
      EXPECT_EQ(t.get(keysOf(c.flag).unlockKey), c.stored);
    }
  }
}

// A damaged store may hold the largest integer as the level: the count stays there (every
// level open) rather than overflowing, on the plain paths and at the end of the lion's wait.
TEST(DeliveryFarm, LargestStoredLevelKeepsItsUnlockCount) {
  // Adding one to this value would overflow a signed integer, which is undefined behavior, so the
  // expected unlock is the value itself. The count starts at 1, which shows that it really was
  // written.
  constexpr int32_t kLargest = std::numeric_limits<int32_t>::max();
  for (const char* flag : {"MHorse", "MLion", "MCow"}) {
    SCOPED_TRACE(flag);
    DeliveryScene t;
    t.useMode(flag, kLargest);
    auto& a = t.animal("Animal", "animal");
    t.start();
    t.frame();
    t.detect->onTriggerEnter(a);
    // Runs past the lion's five seconds; the horse and cow have already completed by then.
    t.run(5.5);
    EXPECT_EQ(t.get(keysOf(flag).unlockKey), kLargest);
  }
}

// Follows the one delivery that does not finish at once: entry stops the lion and closes the door,
// and the success steps come only after five seconds of game time.
TEST_F(Delivery, LionIsShutInAndTheLevelCompletesFiveSecondsLater) {
  useMode("MLion", 3);
  auto& lion = animal("Lion", "animal");
  start();
  frame();
  EXPECT_TRUE(door->getBool("doorOpen")) << "the cage stands open from the start";
  detect->onTriggerEnter(lion);
  auto* clips = walking[0]->getComponent<engine::Animation>();
  EXPECT_EQ(clips->currentClip(), "Idle");
  EXPECT_FALSE(lionControls->activeSelf());
  EXPECT_FALSE(door->getBool("doorOpen"));
  EXPECT_TRUE(walking[0]->activeSelf());
  EXPECT_EQ(timeScale(), 1) << "the level runs while the door closes";

  run(2);
  // Two seconds have passed. The ten run here at time scale 0 must not count, or the level would
  // complete during the pause.
  engine.time().setTimeScale(0);  // paused: the wait stands still
  run(10);
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(panel->activeSelf());
  engine.time().setTimeScale(1);
  // Brings the game time to 4.9 seconds, just short of the wait; the 0.2 after it makes 5.1 and
  // crosses it.
  run(2.9);
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(panel->activeSelf());
  run(0.2);
  // Time scale 0, the panel, the unlock, then the event.
  EXPECT_EQ(events,
            (std::vector<SentEvent>{
                {"shown LevelComplete", "timescale=0 panel=on unlock=1"},
                {"level_started_GamePlay_Success_Lion_level_4", "timescale=0 panel=on unlock=4"}}));
}

TEST(DeliveryFarm, EntriesThatCompleteNothingOnlyWriteTheirTag) {
  struct Case {
    const char* flag;
    const char* tag;
  };
  // The tag animal1 counts only in the horse mode, other tags count in none, and with no mode set
  // even animal does nothing.
  const std::vector<Case> cases = {
      {"MSheep", "animal1"}, {"MLion", "animal1"}, {"MDog", "animal1"}, {"MHorse", "traffic"},
      {"MHorse", "Player"},  {"MCow", "Untagged"}, {nullptr, "animal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.flag ? c.flag : "no mode") + " " + c.tag);
    DeliveryScene t;
    // Without a mode no flag is stored and no probe is installed, and there is no unlock key to
    // check at the end.
    if (c.flag) t.useMode(c.flag, 2);
    auto& other = t.animal("Other", c.tag);
    t.start();
    t.frame();
    t.detect->onTriggerEnter(other);
    t.plain->onTriggerEnter(other);
    // Longer than the lion's five seconds, so a door sequence started by mistake would have time
    // to complete and show up in the checks.
    t.run(6);
    EXPECT_TRUE(t.events.empty());
    EXPECT_EQ(t.timeScale(), 1);
    EXPECT_FALSE(t.panel->activeSelf());
    EXPECT_TRUE(t.walking[0]->activeSelf());
    EXPECT_TRUE(t.lionControls->activeSelf());
    EXPECT_TRUE(t.log.contains(c.tag)) << "detectanimal writes the tag it saw";
    if (c.flag) {
      EXPECT_EQ(t.get(keysOf(c.flag).unlockKey), kCountBefore);
    }
  }
}

// --- levecomletee ----------------------------------------------------------------------------

TEST(DeliveryZoo, PlainVolumeUnlocksWithinTheBoundOfTheMode) {
  // The bound limits only the unlock, not the completion: the panel and the event are expected in
  // every case.
  struct Case {
    const char* flag;
    int level;
    int unlock;  // 1 when nothing is written
  };
  // The horse still writes at level 5 and stores 6. The other modes stop below it: lion level 4
  // stores 5, but lion level 5 leaves the count at 1.
  const std::vector<Case> cases = {
      {"MHorse", 4, 5}, {"MHorse", 5, 6}, {"MLion", 4, 5}, {"MLion", 5, 1}, {"MSheep", 5, 1},
      {"MCow", 5, 1},   {"MDeer", 5, 1},  {"MDog", 5, 1},  {"MDog", 1, 2},  {"MDeer", 4, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.flag) + " " + std::to_string(c.level));
    DeliveryScene t;
    t.useMode(c.flag, c.level);
    auto& a = t.animal("Animal", "animal");
    t.start();
    t.frame();
    t.plain->onTriggerEnter(a);
    // Both events see the count at 1, so the plain volume writes its unlock after the event for
    // the lion too, unlike detectanimal.
    EXPECT_EQ(t.events,
              (std::vector<SentEvent>{
                  {"shown LevelComplete", kFrozenNoUnlock},
                  {"level_started_" + std::string(keysOf(c.flag).event) + "_4", kFrozenNoUnlock}}));
    EXPECT_EQ(t.get(keysOf(c.flag).unlockKey), c.unlock);
    EXPECT_TRUE(t.walking[0]->activeSelf()) << "the plain volume swaps no animal";
  }
}

}  // namespace

namespace {

TEST(DeliveryUnwired, VolumesWithNothingWiredReportItAndStillComplete) {
  struct Case {
    const char* flag;
    bool plainVolume;
  };
  for (const Case& c :
       std::vector<Case>{{"MHorse", false}, {"MLion", false}, {"MSheep", false}, {"MDog", true}}) {
    SCOPED_TRACE(std::string(c.flag) + (c.plainVolume ? " levecomletee" : " detectanimal"));
    // The bare scene, not DeliveryScene: there is no panel, door, standing horse or lion control
    // to assign, so the volume's references stay unset.
    trigger_test::TriggerScene t;
    // Held by the base type so that the same onTriggerEnter call serves both kinds of volume.
    engine::Component* volume = nullptr;
    if (c.plainVolume)
      volume = &t.object("Zoo").addComponent<levecomletee>();
    else
      volume = &t.object("Farm").addComponent<detectanimal>();
    auto& loose = t.volume("LooseCollider", "animal");  // no animal above it
    // Only the mode's flag is stored; no level or unlock count is set for it.
    t.set(c.flag, 1);
    t.start();
    t.frame();
    volume->onTriggerEnter(loose);
    // The lion case needs this time, since its completion waits for the door sequence even when
    // there is no door.
    t.run(5.5);
    EXPECT_EQ(t.timeScale(), 0);
    // The missing objects must be reported in the log, yet time still stops and the success is
    // sent.
    EXPECT_FALSE(t.log.errors().empty());
    // One event instead of the two in the wired scenes, because no panel is watched here.
    EXPECT_EQ(t.names().size(), 1u);
  }
}

}  // namespace
