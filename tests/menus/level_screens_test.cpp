// The six level screens: what the first visit stores, which levels an unlock count opens,
// what an accepted and an ignored press do, each kind's own debug lines, and OnBack's two
// one-frame waits.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "menus/LevelSelection.h"
#include "tests/menus/menu_scene.h"

namespace {

using engine::GameObject;

// What differs between the screens, so that one test body can run over them all.
struct Kind {
  const char* name;
  // Adds the kind's component to an object and hands it back as the shared base, through which the
  // tests call it.
  std::function<LevelScreen&(GameObject&)> add;
  const char* unlockKey;
  const char* levelKey;
  /// What an accepted press of level 2 writes to the debug log.
  std::vector<std::string> acceptedLines;
};

template <class T>
LevelScreen& addKind(GameObject& o) {
  return o.addComponent<T>();
}

// Tests also pick rows by position: 0 for the HLevel keys, 2 for the SLevel ones, 3 for the
// LevelSelection3 named in an error text. Reordering the table breaks those tests.
const std::vector<Kind> kKinds = {
    {"LevelSelection", addKind<LevelSelection>, "HUnlockLevels", "HLevel", {"level No2", "levels"}},
    {"LevelSelection1", addKind<LevelSelection1>, "LUnlockLevels", "LLevel", {"level No2"}},
    {"LevelSelection2",
     addKind<LevelSelection2>,
     "SUnlockLevels",
     "SLevel",
     {"in", "level No2", "levels"}},
    {"LevelSelection3",
     addKind<LevelSelection3>,
     "CUnlockLevels",
     "CLevel",
     {"level No2", "levels"}},
    {"LevelSelection4",
     addKind<LevelSelection4>,
     "DUnlockLevels",
     "DLevel",
     {"level No2", "levels"}},
    {"levelselectiondog",
     addKind<levelselectiondog>,
     "DogUnlockLevels",
     "DogLevel",
     {"level No2", "levels"}},
};

// A screen as the scene lays it out: five level buttons under Levels, each with its lock
// overlay as child 1 (level 1's hidden), a loading panel, and the screen hidden until shown.
struct LevelScreenScene : menu_test::MenuScene {
  // Builds everything while the screen is inactive, so a test can store an unlock count before
  // calling show. The count is read at the first showing, and setting it later has no effect.
  explicit LevelScreenScene(const Kind& kind, int buttons = 5) {
    loading = &object("Loading", nullptr, false);
    screen = &object("Screen", nullptr, false);
    levels = &object("Levels", screen);
    for (int n = 1; n <= buttons; ++n) {
      GameObject& button = object("Level" + std::to_string(n), levels);
      // Created before the lock so that the lock becomes child 1, the place where the screen looks
      // for it.
      object("Number", &button);
      // locks[i] belongs to level i + 1. Level 1's lock starts hidden, which is why that level is
      // open whatever the count.
      locks.push_back(&object("Lock", &button, n != 1));
    }
    component = &kind.add(*screen);
    // Stands in for the references the scene data would fill in. Both are set before the screen is
    // first shown.
    component->Levels = levels;
    component->Loading = loading;
    run();
  }
  /// Shows the screen, as the mode button's wiring does.
  void show() { screen->setActive(true); }
  /// Which levels show as open, "1" to "5".
  std::string open() const {
    // Reads the locks and not the component: with the first three overlays hidden the result is
    // "123".
    std::string out;
    for (size_t i = 0; i < locks.size(); ++i)
      if (!locks[i]->activeSelf()) out += std::to_string(i + 1);
    return out;
  }

  // Plain pointers to objects that belong to the scene; nothing here frees them.
  GameObject* loading = nullptr;
  GameObject* screen = nullptr;
  GameObject* levels = nullptr;
  std::vector<GameObject*> locks;
  LevelScreen* component = nullptr;
};

TEST(LevelScreens, FirstVisitStoresOneAndOnlyLevelOneReacts) {
  for (const Kind& kind : kKinds) {
    LevelScreenScene s(kind);
    EXPECT_EQ(s.setting(kind.unlockKey), 0) << kind.name << ": nothing before the first showing";
    s.show();
    EXPECT_EQ(s.setting(kind.unlockKey), 1) << kind.name;
    EXPECT_EQ(s.open(), "1") << kind.name;
    // With a stored count of 1, level 2 is locked, so its key must stay at 0. The press of level 1
    // that follows shows that the same component does react.
    s.component->OnLevelSelect(2);
    EXPECT_EQ(s.setting(kind.levelKey), 0) << kind.name;
    s.component->OnLevelSelect(1);
    EXPECT_EQ(s.setting(kind.levelKey), 1) << kind.name;
    EXPECT_EQ(s.setting("FireBase"), 0) << kind.name << ": only FireBaseCalling writes it";
  }
}

TEST(LevelScreens, TheUnlockCountOpensThatManyLevelsAndNoMore) {
  struct Case {
    int32_t stored;
    const char* open;
  };
  // Counts beyond the five buttons, 6 and 40, open all five. With -3 level 1 is still open.
  const Case cases[] = {{1, "1"},     {2, "12"},     {3, "123"}, {5, "12345"},
                        {6, "12345"}, {40, "12345"}, {-3, "1"}};
  for (const Case& c : cases) {
    LevelScreenScene s(kKinds[0]);
    s.set("HUnlockLevels", c.stored);
    s.show();
    EXPECT_EQ(s.open(), c.open) << "count " << c.stored;
    EXPECT_EQ(s.setting("HUnlockLevels"), c.stored) << "a count found is never rewritten";
    // A count larger than the number of buttons must not be reported as an error either.
    EXPECT_TRUE(s.log.errors().empty()) << "count " << c.stored;
  }
}

TEST(LevelScreens, AnAcceptedPressWritesTheKindsLinesStoresTheLevelAndLoadsGameplay) {
  for (const Kind& kind : kKinds) {
    LevelScreenScene s(kind);
    s.set(kind.unlockKey, 3);
    s.show();
    // Drops whatever the showing logged, so the comparison below sees only the lines of the press.
    s.log.clear();
    s.component->OnLevelSelect(2);
    EXPECT_EQ(s.log.texts(), kind.acceptedLines) << kind.name;
    EXPECT_EQ(s.setting(kind.levelKey), 2) << kind.name;
    EXPECT_TRUE(s.loading->activeSelf()) << kind.name;
    EXPECT_TRUE(s.events.empty()) << kind.name << ": the press itself records nothing";
    // The press shows the loading panel at once, while the scene load is seen one frame later.
    s.frames();
    EXPECT_EQ(s.scenesLoaded, std::vector<std::string>{"Gameplay"}) << kind.name;
  }
}

TEST(LevelScreens, ALockedOrMissingLevelDoesNothingAtAll) {
  // With three levels unlocked, 4 and 5 have a button but are locked, while 0, 6 and -1 have no
  // button at all. All five must be equally silent.
  for (int32_t no : {4, 5, 0, 6, -1}) {
    LevelScreenScene s(kKinds[2]);  // the sheep screen, which writes the most lines
    s.set("SUnlockLevels", 3);
    // A level stored beforehand, so that even a stray write of 0 would be noticed.
    s.set("SLevel", 2);
    s.show();
    s.log.clear();
    s.component->OnLevelSelect(no);
    // An accepted press loads after one frame, so two are enough to catch a load that should not
    // happen.
    s.frames(2);
    EXPECT_TRUE(s.log.texts().empty()) << no;
    EXPECT_EQ(s.setting("SLevel"), 2) << no;
    EXPECT_FALSE(s.loading->activeSelf()) << no;
    EXPECT_TRUE(s.scenesLoaded.empty()) << no;
  }
}

TEST(LevelScreens, OnPlayBeforeAnyAcceptedLevelStoresZero) {
  LevelScreenScene s(kKinds[0]);
  // Starts at 4 so the 0 read later is proof that OnPlay wrote it, not just the reading of an
  // unset key.
  s.set("HLevel", 4);
  s.show();
  s.component->OnLevelSelect(3);  // locked: lastno stays 0
  s.component->OnPlay();
  EXPECT_EQ(s.setting("HLevel"), 0);
  s.frames();
  EXPECT_EQ(s.scenesLoaded, std::vector<std::string>{"Gameplay"});
}

TEST(LevelScreens, FireBaseCallingRecordsAndStoresAlsoForALockedLevel) {
  LevelScreenScene s(kKinds[0]);
  s.set("HLevel", 1);
  s.show();
  // No unlock count was stored, so only level 1 is open and level 4 is locked. The call still
  // records the event and writes FireBase, but leaves HLevel and the locks as they were.
  s.component->FireBaseCalling(4);
  EXPECT_EQ(s.events, std::vector<std::string>{"level_started_Level_4"});
  EXPECT_EQ(s.log.texts(),
            (std::vector<std::string>{"level  Level", "Analytics: level_startedLevel_4",
                                      "Analytics: logLevelStarted:Level:4"}));
  EXPECT_EQ(s.setting("FireBase"), 4);
  EXPECT_EQ(s.setting("HLevel"), 1);
  EXPECT_EQ(s.open(), "1");
}

TEST(LevelScreens, TheFirstShowingAloneOpensLevels) {
  LevelScreenScene s(kKinds[0]);
  s.show();  // first visit: stores 1
  // Read again, a count of 3 would open "123"; the expected "1" shows that the second showing does
  // not look at it.
  s.set("HUnlockLevels", 3);
  s.screen->setActive(false);
  s.show();
  EXPECT_EQ(s.open(), "1") << "showing the screen again within the scene reads nothing";
}

TEST(LevelScreens, AButtonWithoutALockOverlayIsReportedAndNeverPlayed) {
  LevelScreenScene s(kKinds[0]);
  // The count of 6 set next would open this button if it had an overlay. Lacking one, it is
  // reported once at the showing, and the later press stores nothing.
  s.object("Level6", s.levels);  // a sixth button with nothing under it
  s.set("HUnlockLevels", 6);
  s.show();
  EXPECT_EQ(s.log.errors(),
            std::vector<std::string>{"/Screen/Levels/Level6: level button 6 of "
                                     "/Screen#LevelSelection has no lock overlay (child 1)"});
  s.component->OnLevelSelect(6);
  EXPECT_EQ(s.setting("HLevel"), 0);
}

TEST(LevelScreens, OnBackShowsTheLoadingPanelForAFrameThenLoadsGameplayAFrameLater) {
  LevelScreenScene s(kKinds[0]);
  s.set("HLevel", 3);
  s.set("FireBase", 3);
  s.show();
  s.component->OnBack();
  EXPECT_TRUE(s.loading->activeSelf());
  // The first frame only hides the panel again, and the load comes with the second. Checking
  // between the two is what tells the waits apart.
  s.frames();
  EXPECT_FALSE(s.loading->activeSelf());
  EXPECT_TRUE(s.scenesLoaded.empty());
  s.frames();
  EXPECT_EQ(s.scenesLoaded, std::vector<std::string>{"Gameplay"});
  // OnBack goes to the same scene as a press but must leave the stored level and FireBase alone.
  EXPECT_EQ(s.setting("HLevel"), 3);
  EXPECT_EQ(s.setting("FireBase"), 3);
}

TEST(LevelScreens, OnBacksWaitsStandStillWhileTheGameIsFrozen) {
  LevelScreenScene s(kKinds[0]);
  s.show();
  // Thirty frames at time scale 0 must use up neither wait. After the scale is back at 1, the
  // usual two frames are still needed.
  s.engine.time().setTimeScale(0);
  s.component->OnBack();
  s.frames(30);
  EXPECT_TRUE(s.loading->activeSelf());
  s.engine.time().setTimeScale(1);
  s.frames(2);
  EXPECT_EQ(s.scenesLoaded, std::vector<std::string>{"Gameplay"});
}

TEST(LevelScreens, OnMoreAppsOpensTheConfiguredPageOrSaysWhatIsMissing) {
  LevelScreenScene s(kKinds[3]);
  s.services->setAdMediation(
      engine::GameConfig::AdMediation{.moreAppsAddress = "https://example.org/apps"});
  s.component->OnMoreApps();
  EXPECT_EQ(s.opened.str(), "open https://example.org/apps\n");
  // The address is taken away on the same screen. The stream keeps its earlier text, so an
  // unchanged content afterwards means the second call opened nothing.
  s.services->setAdMediation(std::nullopt);
  s.component->OnMoreApps();
  EXPECT_EQ(s.opened.str(), "open https://example.org/apps\n");
  EXPECT_EQ(s.log.errors(),
            std::vector<std::string>{"/Screen#LevelSelection3 OnMoreApps: config/game.json has no "
                                     "\"adMediation\" \"moreAppsAddress\"; nothing opened"});
}

}  // namespace
