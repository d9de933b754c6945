// Interface controls: button presses and their listeners, clamped values, and layout.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/registry.h"
#include "platform/engine/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/layout.h"
#include "platform/ui/slider.h"

namespace {

using engine::Button;
using engine::GameObject;

// Points at the running test's list. Components are made by the engine and get no reference to the
// fixture, so they report through this pointer and stay silent while it is null.
std::vector<std::string>* gPresses = nullptr;

class UiPressTarget : public engine::Component {
 public:
  void ping() {
    if (gPresses) gPresses->push_back("ping");
  }
  void say(std::string word) {
    if (gPresses) gPresses->push_back(word);
  }
};
// A Call holds its target and an operation's name as text; this registration ties those names to
// the methods. "say" takes one argument, which the Call carries, while "ping" is bound with none.
RC_REGISTER_COMPONENT(UiPressTarget, [](auto& k) {
  k.operation("ping", &UiPressTarget::ping);
  k.operation("say", &UiPressTarget::say);
});

class ButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gPresses = &presses;
    auto scene = std::make_unique<engine::Scene>("Buttons");
    GameObject& canvas = scene->createObject({.name = "Canvas"});
    GameObject& targetObject = scene->createObject({.name = "Target"});
    target = &targetObject.addComponent<UiPressTarget>();
    button = &canvas.addChild({.name = "Play"}).addComponent<Button>();
    // These two calls stand for what scene data binds, as opposed to the listeners that tests add
    // from code.
    button->onClick = {engine::Call{target, "ping", std::nullopt},
                       engine::Call{target, "say", "bound"}};
    engine.runScene(std::move(scene));
  }
  // The list is declared after the engine and so is destroyed before it. Clearing the pointer
  // keeps a component from writing to a list that is gone.
  void TearDown() override { gPresses = nullptr; }

  engine::Engine engine;
  std::vector<std::string> presses;
  UiPressTarget* target = nullptr;
  Button* button = nullptr;
};

TEST_F(ButtonTest, APressRunsSceneCallsThenCodeListenersInOrder) {
  button->addListener("code", [&] { presses.push_back("code"); });
  // A Call added from code queues with the code listeners and not with the calls in onClick, so
  // "added" comes last.
  button->addListener(engine::Call{target, "say", "added"});
  EXPECT_TRUE(button->click());
  EXPECT_EQ(presses, (std::vector<std::string>{"ping", "bound", "code", "added"}));
  // Function listeners appear under their label and calls under their operation, so "say" is
  // listed twice.
  EXPECT_EQ(button->operations(), (std::vector<std::string>{"ping", "say", "code", "say"}));
  EXPECT_TRUE(button->names("code"));
  EXPECT_FALSE(button->names("_pause"));
}

TEST_F(ButtonTest, PressesAreIgnoredUnlessInteractableEnabledAndActive) {
  struct Case {
    const char* label;
    std::function<void()> spoil;
  };
  const Case cases[] = {
      {"not interactable", [&] { button->interactable = false; }},
      {"disabled", [&] { button->setEnabled(false); }},
      {"object inactive", [&] { button->gameObject().setActive(false); }},
      {"parent inactive", [&] { button->gameObject().parent()->setActive(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    c.spoil();
    // Drops what the successful click at the end of the previous round recorded.
    presses.clear();
    EXPECT_FALSE(button->click());
    EXPECT_TRUE(presses.empty());
    // Undoes all four ways of spoiling, whichever the case used. The click that follows proves the
    // button works again, so the next case fails to press for its own reason alone.
    button->interactable = true;
    button->setEnabled(true);
    button->gameObject().setActive(true);
    button->gameObject().parent()->setActive(true);
    EXPECT_TRUE(button->click());
  }
}

TEST_F(ButtonTest, RemovedListenersAreNotCalledAndADestroyedTargetIsAnErrorLine) {
  engine::LogCapture log(engine.log());
  int id = button->addListener("gone", [&] { presses.push_back("gone"); });
  button->removeListener(id);
  target->gameObject().destroy();
  // The step lets the destruction take effect before the press.
  engine.step(0.01);
  // The press itself still counts as done, although neither of its calls finds a target.
  EXPECT_TRUE(button->click());
  EXPECT_TRUE(presses.empty());
  EXPECT_EQ(log.errors(), (std::vector<std::string>{"call of \"ping\": its target was destroyed",
                                                    "call of \"say\": its target was destroyed"}));
}

TEST_F(ButtonTest, AListenerMayRebindTheButtonWhilePressed) {
  button->onClick.clear();
  button->addListener("first", [&] {
    presses.push_back("first");
    // This removes the running listener itself, which goes on to use its captures, so the press
    // must keep it alive until it returns. "second" is still called in this press, and "later" has
    // to wait for the next one.
    button->removeAllListeners();
    button->addListener("later", [&] { presses.push_back("later"); });
  });
  button->addListener("second", [&] { presses.push_back("second"); });
  button->click();
  button->click();
  EXPECT_EQ(presses, (std::vector<std::string>{"first", "second", "later"}));
}

TEST(ClampedValueTest, SliderValueAndImageFillStayWithinZeroAndOne) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // NaN needs a row of its own: comparisons with it are false, so a clamp made of two plain
  // comparisons would let it through. The expected result is 0.
  const std::pair<float, float> cases[] = {{0.25f, 0.25f},
                                           {-3, 0},
                                           {1.5f, 1},
                                           {0, 0},
                                           {1, 1},
                                           {nan, 0},
                                           {std::numeric_limits<float>::infinity(), 1}};
  for (const auto& [given, kept] : cases) {
    SCOPED_TRACE(given);
    engine::Slider slider;
    slider.setValue(given);
    EXPECT_EQ(slider.value(), kept);
    engine::Image image;
    image.setFillAmount(given);
    EXPECT_EQ(image.fillAmount(), kept);
  }
}

TEST(ClampedValueTest, SceneDataOutOfRangeIsClampedWhenCreated) {
  engine::Engine engine;
  auto scene = std::make_unique<engine::Scene>("Bars");
  GameObject& o = scene->createObject({.name = "Bar"});
  const engine::ComponentKind* sliderKind = engine::Registry::global().find("Slider");
  const engine::ComponentKind* imageKind = engine::Registry::global().find("Image");
  ASSERT_TRUE(sliderKind && imageKind);
  auto& slider = o.addComponent<engine::Slider>();
  auto& image = o.addComponent<engine::Image>();
  // Assigning through the registered field puts 7 into the slider as scene data would, without
  // setValue and its clamping. The value is brought into range when the scene is created in
  // runScene.
  sliderKind->field("value")->assign(slider, engine::FieldValue{7.0f});
  imageKind->field("fillAmount")->assign(image, engine::FieldValue{-2.0f});
  engine.runScene(std::move(scene));
  EXPECT_EQ(slider.value(), 1);
  EXPECT_EQ(image.fillAmount(), 0);
}

TEST(LayoutTest, RectsNestInsideTheirParentsUpToTheCanvas) {
  engine::Scene scene("Layout");
  GameObject& canvasObject = scene.createObject({.name = "Canvas"});
  canvasObject.addComponent<engine::Canvas>().referenceSize = {1000, 500, 0};
  GameObject& panel = canvasObject.addChild({.name = "Panel"});
  auto& panelRect = panel.addComponent<engine::UiRect>();
  panelRect.anchor = {0.5f, 0.5f, 0};
  panelRect.size = {400, 300, 0};
  GameObject& plain = panel.addChild({.name = "Group"});  // no rect: fills the panel
  GameObject& button = plain.addChild({.name = "Close"});
  auto& buttonRect = button.addComponent<engine::UiRect>();
  buttonRect.anchor = {1, 0, 0};  // top right corner of the panel
  buttonRect.offset = {-30, 30, 0};
  buttonRect.size = {40, 20, 0};
  GameObject& loose = scene.createObject({.name = "World"});

  EXPECT_EQ(engine::layoutRect(canvasObject), (engine::Rect{0, 0, 1000, 500}));
  // The anchor is the middle of the 1000 by 500 canvas, (500, 250). The rect is centred there, so
  // its corner is 500 - 200 = 300 and 250 - 150 = 100.
  EXPECT_EQ(engine::layoutRect(panel), (engine::Rect{300, 100, 400, 300}));
  EXPECT_EQ(engine::layoutRect(plain), (engine::Rect{300, 100, 400, 300}));
  // The panel's top right corner is (700, 100), and the offset moves it to (670, 130). Half of 40
  // by 20 taken off gives (650, 120). The group in between has no rect and passes the panel's on
  // unchanged.
  EXPECT_EQ(engine::layoutRect(button), (engine::Rect{650, 120, 40, 20}));
  // An object with no canvas above it has no layout rect.
  EXPECT_EQ(engine::layoutRect(loose), std::nullopt);
}

}  // namespace
