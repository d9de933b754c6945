// The main menu's own duties beyond its analytics pairs (those are pinned by
// main_menu.scenario): the screen kept awake, the privacy page, and store buttons with no ad
// kit in the scene.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/MainMenu.h"
#include "tests/menus/menu_scene.h"
#include "tests/support/run_binary.h"

namespace {

// The fixture builds a running scene with a hidden exit panel and one MainMenu wired to it. Each
// test then steps frames or calls the menu's methods directly, and reads the outcome from what the
// base fixture gathers: the opened addresses, the events and the log.
struct MainMenuScene : menu_test::MenuScene {
  explicit MainMenuScene(const std::string& configFile = "") : MenuScene(configFile) {
    panel = &object("ExitPanel", nullptr, false);
    menu = &object("Menu").addComponent<MainMenu>();
    // The panel is wired before run(), because the creation steps run there and must already find
    // the field set.
    menu->_exitpannel = panel;
    run();
  }
  engine::GameObject* panel = nullptr;
  MainMenu* menu = nullptr;
};

TEST(MainMenu, KeepsTheScreenAwakeFromItsFirstFrameOn) {
  MainMenuScene s;
  // run() has done the creation steps but no frame has been stepped, so the request to stay awake
  // belongs to the first frame and not to creation.
  EXPECT_EQ(s.services->sleepTimeout(), engine::Services::kSystemSetting);
  s.frames();
  EXPECT_EQ(s.services->sleepTimeout(), engine::Services::kNeverSleep);
  // The new scene has no MainMenu. The setting is held by the services, so it outlives the
  // component that asked for it.
  s.engine.runScene(std::make_unique<engine::Scene>("Later"));
  s.frames();
  EXPECT_EQ(s.services->sleepTimeout(), engine::Services::kNeverSleep);
}

TEST(MainMenu, PrivacyOpensTheConfiguredPageOrWritesOneErrorLine) {
  testsupport::TempDir dir;
  struct Case {
    const char* config;
    const char* opened;
    std::vector<std::string> errors;
  };
  const Case cases[] = {
      {R"({"privacyAddress": "https://example.org/privacy"})",
       "open https://example.org/privacy\n",
       {}},
      {R"({"packageIdentifier": "org.example.game"})",
       "",
       {"/Menu#MainMenu _privacy: config/game.json has no \"privacyAddress\"; nothing opened"}},
      {R"({"privacyAddress": "file:///etc/passwd"})",
       "",
       {"refused to open \"file:///etc/passwd\": only market:, https: and http: addresses are "
        "opened"}},
  };
  for (const Case& c : cases) {
    // Each case gets its own engine, so addresses, events and errors start empty. The file is
    // written first because its path goes into the constructor that installs the services.
    MainMenuScene s(dir.write("game.json", c.config).string());
    s.menu->_privacy();
    EXPECT_EQ(s.opened.str(), c.opened) << c.config;
    EXPECT_EQ(s.log.errors(), c.errors) << c.config;
    EXPECT_TRUE(s.events.empty()) << "privacy records no pair";
  }
}

TEST(MainMenu, StoreButtonsWithoutAnAdKitRecordTheirPairAndOpenNothing) {
  MainMenuScene s;
  // Both addresses are configured, which leaves the absent kit as the one reason why nothing
  // opens.
  s.services->setAdMediation(engine::GameConfig::AdMediation{
      .rateUsAddress = "https://example.org/rate", .moreAppsAddress = "https://example.org/more"});
  s.menu->_rateus();
  s.menu->_moregame();
  // The events are recorded even though the opening fails. The space before the underscore in the
  // second name is part of the expected text.
  EXPECT_EQ(s.events, (std::vector<std::string>{"level_started_Rate_MainMenu",
                                                "level_started_More _MainMenu"}));
  EXPECT_EQ(s.opened.str(), "");
  EXPECT_EQ(s.log.errors(),
            (std::vector<std::string>{
                "/Menu#MainMenu _rateus: no TolvaneAds in the loaded scenes; nothing opened",
                "/Menu#MainMenu _moregame: no TolvaneAds in the loaded scenes; nothing opened"}));
}

}  // namespace
