// The loading screen's bar and label, the hold of the background load, and what a second
// press or a failed load leave behind. The five-second minimum on the real screen is pinned
// by loading_screen.scenario.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/Async_Loading.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "tests/menus/menu_scene.h"

namespace {

struct LoadingScene : menu_test::MenuScene {
  LoadingScene() {
    engine::GameObject& screen = object("Loading");
    bar = &object("Bar", &screen).addComponent<engine::Slider>();
    label = &object("Percent", &screen).addComponent<engine::Text>();
    loader = &screen.addComponent<Async_Loading>();
    loader->loadingSlider = bar;
    loader->loadingText = label;
    loader->m_Text = label;
    run();
  }
  /// Frames of `seconds` until the scene changes; how many it took (0: it never did).
  int framesUntilSwitch(double seconds, int limit) {
    for (int i = 1; i <= limit; ++i) {
      engine.step(seconds);
      if (engine.scene().name() != "Menu") return i;
    }
    return 0;
  }

  engine::Slider* bar = nullptr;
  engine::Text* label = nullptr;
  Async_Loading* loader = nullptr;
};

TEST(LoadingScreen, TheLabelShowsTheBarAsAWholePercentInSizeMarkup) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {{0, "<size=35>0%</size>"},      {0.004f, "<size=35>0%</size>"},
                        {0.005f, "<size=35>1%</size>"}, {0.333f, "<size=35>33%</size>"},
                        {0.5f, "<size=35>50%</size>"},  {0.996f, "<size=35>100%</size>"},
                        {1, "<size=35>100%</size>"}};
  for (const Case& c : cases)
    EXPECT_EQ(Async_Loading::labelText(c.value), c.text) << c.value;
}

TEST(LoadingScreen, ALoadSlowerThanTheBarHoldsAtFullUntilItIsReady) {
  LoadingScene s;
  s.loader->loadButton();
  // One frame of six seconds of game time (the longest frame, sped up) fills the bar before
  // the background load has even been prepared.
  s.engine.time().setTimeScale(6.0f / static_cast<float>(engine::Time::kMaxFrameDelta));
  s.engine.step(engine::Time::kMaxFrameDelta);
  EXPECT_EQ(s.engine.scene().name(), "Menu");
  EXPECT_EQ(s.bar->value(), 1.0f);
  EXPECT_EQ(s.label->text, "<size=35>100%</size>");
  EXPECT_EQ(s.log.texts(), (std::vector<std::string>{"Pro :0", "Pro :<size=35>100%</size>"}));
  // The load reports ready (0.9) now; the next poll lets it in, in that same frame.
  s.engine.step(engine::Time::kMaxFrameDelta);
  EXPECT_EQ(s.engine.scene().name(), "VXC AIO Demo");
  EXPECT_EQ(s.scenesLoaded, std::vector<std::string>{"VXC AIO Demo"});
}

TEST(LoadingScreen, APressWhileLoadingIsIgnored) {
  LoadingScene s;
  s.loader->loadButton();
  s.frames(60);
  s.loader->loadButton();
  s.loader->loadButton();
  // One routine alone fills the bar: the switch still comes after five seconds in all (300
  // frames; one more where the sum of the frames' steps falls short of 1 by a rounding).
  int total = 60 + s.framesUntilSwitch(1.0 / 60, 600);
  EXPECT_GE(total, 300);
  EXPECT_LE(total, 301);
  EXPECT_EQ(s.scenesLoaded, std::vector<std::string>{"VXC AIO Demo"});
}

TEST(LoadingScreen, WithoutABarTheFillIsStillCountedAndTheSceneComesIn) {
  LoadingScene s;
  s.loader->loadingSlider = nullptr;
  s.loader->loadButton();
  EXPECT_GT(s.framesUntilSwitch(1.0 / 60, 600), 295);
  EXPECT_EQ(s.log.errors(), std::vector<std::string>{"empty reference: Async_Loading.loadingSlider "
                                                     "on /Loading is not wired"});
}

// Fails every build of the one scene the loading screen asks for.
class NoDemoScene : public menu_test::RecordingScenes {
 public:
  using RecordingScenes::RecordingScenes;
  std::unique_ptr<engine::Scene> build(const std::string& name, std::string& error) override {
    RecordingScenes::build(name, error);
    error = "no such scene";
    return nullptr;
  }
};

TEST(LoadingScreen, AfterAFailedLoadTheButtonWorksAgain) {
  LoadingScene s;
  s.engine.setSceneProvider(std::make_unique<NoDemoScene>(&s.scenesLoaded));
  s.loader->loadButton();
  s.frames(3);
  EXPECT_EQ(s.log.errors(),
            std::vector<std::string>{"cannot load scene \"VXC AIO Demo\": no such scene"});
  s.loader->loadButton();
  s.frames(3);
  EXPECT_EQ(s.scenesLoaded, (std::vector<std::string>{"VXC AIO Demo", "VXC AIO Demo"}));
  EXPECT_EQ(s.engine.scene().name(), "Menu");
}

}  // namespace
