// The pop-up, the click sound and the two store-link buttons.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analytics/TolvaneAds.h"
#include "menus/MoreGames.h"
#include "menus/PopUp.h"
#include "menus/RateUS.h"
#include "menus/soundmanager.h"
#include "platform/audio/audio.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "tests/menus/menu_scene.h"

namespace {

using engine::GameObject;

// The fixture hides both the panel and the object that holds the PopUp, so nothing pops up during
// run() and a test picks the moment of the first enable. The message is a parameter because an
// empty one has to behave like any other.
struct PopUpScene : menu_test::MenuScene {
  explicit PopUpScene(std::string message) {
    panel = &object("Panel", nullptr, false);
    text = &object("Message", panel).addComponent<engine::Text>();
    // An inactive object keeps its components from being enabled, although PopUp's own switch is
    // on.
    holder = &object("Holder", nullptr, false);
    popUp = &holder->addComponent<PopUp>();
    popUp->pop_up_panel = panel;
    popUp->pop_up_text = text;
    popUp->text_to_show = std::move(message);
    run();
  }
  GameObject* panel = nullptr;
  engine::Text* text = nullptr;
  GameObject* holder = nullptr;
  PopUp* popUp = nullptr;
};

TEST(PopUp, EveryEnableShowsThePanelAndWritesTheMessageAgain) {
  // The empty message shows that the text is overwritten even then: "old" has to become "".
  for (const char* message : {"Leave the ranch for now?", ""}) {
    PopUpScene s(message);
    s.text->text = "old";
    s.holder->setActive(true);  // the first time its object becomes active
    EXPECT_TRUE(s.panel->activeSelf()) << message;
    EXPECT_EQ(s.text->text, message);

    // Both results of the first enable are undone by hand, so the next enable has to show the
    // panel and write the text again to pass.
    s.panel->setActive(false);
    s.text->text = "changed meanwhile";
    // This is the second way to an enable: the component is switched off and on while its object
    // stays active.
    s.popUp->setEnabled(false);
    EXPECT_FALSE(s.panel->activeSelf()) << "disabling hides nothing";
    s.popUp->setEnabled(true);
    EXPECT_TRUE(s.panel->activeSelf()) << message;
    EXPECT_EQ(s.text->text, message);

    // The third way leaves the component's switch alone and turns its object off and on.
    s.panel->setActive(false);
    s.holder->setActive(false);
    s.holder->setActive(true);
    EXPECT_TRUE(s.panel->activeSelf()) << message;
  }
}

// The fixture wires a soundmanager to an AudioSource on another object and gives it a real clip
// file, so that a one-shot has a true length and can run out as frames pass.
struct ClickScene : menu_test::MenuScene {
  ClickScene() {
    engine.environment().root = RC_SOURCE_DIR;  // the click's length is read from its file
    source = &object("MenuAudio").addComponent<engine::AudioSource>();
    clicks = &object("Click").addComponent<soundmanager>();
    clicks->_audiosource = source;
    clicks->_btnsound = {"audio/click.wav"};
    run();
  }
  engine::AudioSource* source = nullptr;
  soundmanager* clicks = nullptr;
};

TEST(ClickSound, QuickPressesPlayOverlappingClicksThatEndByThemselves) {
  ClickScene s;
  s.clicks->btnclicksound();
  // The second press comes 0.02 seconds after the first, while the first click still sounds. Two
  // one-shots at once prove that a new press does not cut off the old one.
  s.engine.step(0.02);
  s.clicks->btnclicksound();
  ASSERT_EQ(s.source->oneShots().size(), 2u);
  EXPECT_EQ(s.source->clip(), s.clicks->_btnsound);
  EXPECT_FALSE(s.source->isPlaying()) << "a click is a one-shot, not the source's own playback";
  // By now the first click is 0.52 seconds old and the second 0.5, longer than the clip lasts, so
  // both must be gone without any stop call.
  s.engine.step(0.5);
  EXPECT_TRUE(s.source->oneShots().empty());
}

TEST(ClickSound, AMissingClipOrSourceIsReportedOnce) {
  ClickScene s;
  // The fields are emptied one after the other, with two presses for each state: four presses, two
  // error lines. The clip is still empty when the source goes, so the second line also shows that
  // a missing clip does not hide a missing source.
  s.clicks->_btnsound = {};
  s.clicks->btnclicksound();
  s.clicks->btnclicksound();
  s.clicks->_audiosource = nullptr;
  s.clicks->btnclicksound();
  s.clicks->btnclicksound();
  EXPECT_EQ(s.log.errors(),
            (std::vector<std::string>{
                "/Click#soundmanager field _btnsound: no clip is set",
                "empty reference: soundmanager._audiosource on /Click is not wired"}));
}

// A rate-us and a more-games button, each binding itself at start-up, and an ad kit that
// may be in the scene from the start, come later, or never.
struct StoreButtonScene : menu_test::MenuScene {
  // The addresses and the optional kit are in place before run(), and each button is on the same
  // object as the component that has to find it. The RateUSButton and MoreAppsButton fields are
  // deliberately left unwired here.
  explicit StoreButtonScene(bool adKitAtStart) {
    services->setAdMediation(
        engine::GameConfig::AdMediation{.rateUsAddress = "https://example.org/rate",
                                        .moreAppsAddress = "https://example.org/more"});
    if (adKitAtStart) object("AdKit").addComponent<TolvaneAds>();
    GameObject& rate = object("Rate");
    rateButton = &rate.addComponent<engine::Button>();
    rateUs = &rate.addComponent<RateUS>();
    GameObject& more = object("More");
    moreButton = &more.addComponent<engine::Button>();
    moreGames = &more.addComponent<MoreGames>();
    run();
    frames();  // start-up: the listeners are bound here
  }
  engine::Button* rateButton = nullptr;
  engine::Button* moreButton = nullptr;
  RateUS* rateUs = nullptr;
  MoreGames* moreGames = nullptr;
};

TEST(StoreButtons, BindTheirButtonAtStartUpAndOpenThePages) {
  StoreButtonScene s(true);
  // The fixture never set these two fields, so whatever they hold was found by the components
  // themselves.
  EXPECT_EQ(s.rateUs->RateUSButton.get(), s.rateButton);
  EXPECT_EQ(s.moreGames->MoreAppsButton.get(), s.moreButton);
  EXPECT_TRUE(s.rateButton->names("RateUs"));
  EXPECT_TRUE(s.moreButton->names("MoreApps"));
  s.rateButton->click();
  s.moreButton->click();
  EXPECT_EQ(s.opened.str(), "open https://example.org/rate\nopen https://example.org/more\n");
  // The log holds just one line per press, which also rules out an error about the kit or the
  // addresses.
  EXPECT_EQ(s.log.texts(), (std::vector<std::string>{"RateUs", "MoreApps"}));
}

TEST(StoreButtons, WithNoAdKitAtStartUpThePressLooksItUpAgain) {
  StoreButtonScene s(false);
  s.rateButton->click();
  EXPECT_EQ(s.opened.str(), "");
  EXPECT_EQ(s.log.errors(),
            std::vector<std::string>{
                "/Rate#RateUS RateUs: no TolvaneAds in the loaded scenes; nothing opened"});
  // The kit joins the running scene and no frame is stepped before the next press, so the look-up
  // must happen inside the press itself.
  s.engine.scene().createObject({.name = "AdKit"}).addComponent<TolvaneAds>();
  s.rateButton->click();
  s.moreButton->click();
  EXPECT_EQ(s.opened.str(), "open https://example.org/rate\nopen https://example.org/more\n");
}

TEST(StoreButtons, AnObjectWithoutAButtonIsReported) {
  menu_test::MenuScene s;
  s.object("Lonely").addComponent<MoreGames>();
  s.run();
  // No button is ever pressed: the error comes from the binding at start-up.
  s.frames();
  EXPECT_EQ(s.log.errors(), std::vector<std::string>{
                                "/Lonely#MoreGames: its object has no Button to bind MoreApps to"});
}

}  // namespace
