// The interface on a real screen: canvas scaling, what is drawn in which order and state,
// and pointers (mouse and fingers) on buttons, panels and the on-screen joystick.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/registry.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/joystick.h"
#include "platform/ui/layout.h"
#include "platform/ui/pointer.h"
#include "platform/ui/shown_button.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_frame.h"

namespace {

using engine::GameObject;
using engine::Rect;
using engine::ScreenSize;
using engine::UiItemKind;
using engine::Vec3;

// Lays out small canvases in code and checks the rectangles from screenRect, the drawing list from
// buildUiFrame, and what pointer events sent to UiPointers bring about. Such events end either in
// operations on a click target, which record themselves in a shared list, or in joystick values on
// the input axes. An object's anchor is a fraction of its parent's size, its offset leads from
// there to the object's centre, and y grows downwards.
GameObject& placed(GameObject& parent, const char* name, engine::Vec2 anchor, engine::Vec2 offset,
                   engine::Vec2 size) {
  GameObject& o = parent.addChild({.name = name});
  auto& r = o.addComponent<engine::UiRect>();
  r.anchor = anchor;
  r.offset = offset;
  r.size = size;
  return o;
}

TEST(CanvasScaling, AnchorsFollowTheScreenAndSizesScaleByTheMeanRatio) {
  engine::Scene scene("Scaling");
  GameObject& canvas = scene.createObject({.name = "Canvas"});
  canvas.addComponent<engine::Canvas>().referenceSize = {1920, 1080};
  GameObject& corner = placed(canvas, "Pause", {1, 0}, {-100, 100}, {120, 120});
  GameObject& middle = placed(canvas, "Title", {0.5f, 0.5f}, {0, 0}, {800, 100});

  struct Case {
    const char* screen;
    ScreenSize size;
    Rect corner;
    Rect middle;
  };
  // The left edge is the anchor point plus the factor times (offset minus half the size). For the
  // corner that is 1920 + 1 * (-100 - 60) = 1760 at the reference size, and 960 + 0.5 * (-160) =
  // 880 at half size.
  const Case cases[] = {
      {"reference size", {1920, 1080}, {1760, 40, 120, 120}, {560, 490, 800, 100}},
      {"half size", {960, 540}, {880, 20, 60, 60}, {280, 245, 400, 50}},
      // Twice as wide: factor sqrt(2 * 1) = 1.414; the corner stays in the corner.
      {"twice as wide",
       {3840, 1080},
       {3840 - 1.41421356f * 160, 1.41421356f * 40, 1.41421356f * 120, 1.41421356f * 120},
       {1920 - 1.41421356f * 400, 540 - 1.41421356f * 50, 1.41421356f * 800, 1.41421356f * 100}},
  };
  for (const Case& c : cases) {
    auto r = engine::screenRect(corner, c.size);
    // Stops the test here, because reading through an empty result below would be undefined.
    ASSERT_TRUE(r) << c.screen;
    EXPECT_NEAR(r->x, c.corner.x, 0.01) << c.screen;
    EXPECT_NEAR(r->y, c.corner.y, 0.01) << c.screen;
    EXPECT_NEAR(r->width, c.corner.width, 0.01) << c.screen;
    auto m = engine::screenRect(middle, c.size);
    ASSERT_TRUE(m) << c.screen;
    EXPECT_NEAR(m->x, c.middle.x, 0.01) << c.screen;
    EXPECT_NEAR(m->y, c.middle.y, 0.01) << c.screen;
    EXPECT_NEAR(m->height, c.middle.height, 0.01) << c.screen;
  }
  // An object with no canvas above it has no place on the screen, so the result is empty.
  GameObject& loose = scene.createObject({.name = "World"});
  EXPECT_FALSE(engine::screenRect(loose, {100, 100}));
}

// The target's operations have no argument through which to pass a list, so they reach it through
// this pointer. It must be set before any of them runs, since they use it unchecked.
std::vector<std::string>* gClicks = nullptr;

class UiClickTarget : public engine::Component {
 public:
  void play() { gClicks->push_back("play"); }
  void pause() { gClicks->push_back("pause"); }
  void behind() { gClicks->push_back("behind"); }
};
RC_REGISTER_COMPONENT(UiClickTarget, [](auto& k) {
  k.operation("play", &UiClickTarget::play);
  // The operation's name has a leading underscore, but the method records "pause". Calls and
  // lookups must use "_pause".
  k.operation("_pause", &UiClickTarget::pause);
  k.operation("behind", &UiClickTarget::behind);
});

// A 1000 x 500 canvas on a screen of the same size, so screen and canvas pixels agree:
//   Play    button (100..300, 100..200) with an icon inside it and a label
//   Pause   button (800..900, 0..100), not interactable until a test says so
//   Behind  button (400..600, 300..400), under the Panel image (350..650, 250..450)
//   Stick   joystick (0..200, 300..500)
//   Back    a second canvas, sort order -1: drawn first
class ScreenUi : public ::testing::Test {
 protected:
  void SetUp() override {
    gClicks = &clicks;
    auto scene = std::make_unique<engine::Scene>("Menu");
    GameObject& back = scene->createObject({.name = "Back"});
    // Its sort order is below the other canvas's, which puts its image at index 0 of the drawing
    // list.
    back.addComponent<engine::Canvas>().sortOrder = -1;
    back.addComponent<engine::Image>().color = {0, 0, 1};
    GameObject& canvas = scene->createObject({.name = "Canvas"});
    canvas.addComponent<engine::Canvas>().referenceSize = {1000, 500};
    // Created before the buttons, because button() puts the current value of target into each
    // call.
    target = &scene->createObject({.name = "Target"}).addComponent<UiClickTarget>();

    play = &button(canvas, "Play", {200, 150}, {200, 100}, "play");
    // An Image on the button's own object gives the button its colour and adds no item of its own
    // to the drawing list.
    play->gameObject().addComponent<engine::Image>().color = {0, 1, 0};
    // Centred at (130, 150) and 40 wide, so it covers x 110..150 inside Play. A tap at (140, 150)
    // lands on it and must still click Play.
    placed(play->gameObject(), "Icon", {0, 0.5f}, {30, 0}, {40, 40}).addComponent<engine::Image>();
    auto& label = play->gameObject().addChild({.name = "Label"}).addComponent<engine::Text>();
    label.text = "<b>Play</b>";
    label.fontSize = 40;
    pause = &button(canvas, "Pause", {850, 50}, {100, 100}, "_pause");
    pause->interactable = false;
    behind = &button(canvas, "Behind", {500, 350}, {200, 100}, "behind");
    // Added after Behind, so it is drawn later and covers that button completely.
    placed(canvas, "Panel", {0, 0}, {500, 350}, {300, 200}).addComponent<engine::Image>();
    stick =
        &placed(canvas, "Stick", {0, 0}, {100, 400}, {200, 200}).addComponent<engine::Joystick>();
    eng.runScene(std::move(scene));
    // The system is looked up once the scene runs, and the pointer stays in use for the whole
    // test.
    pointers = &eng.system<engine::UiPointers>();
    pointers->setScreen({1000, 500});
  }
  // The list is a member of the fixture and is about to be destroyed, so the global must not keep
  // pointing at it.
  void TearDown() override { gClicks = nullptr; }

  engine::Button& button(GameObject& canvas, const char* name, engine::Vec2 centre,
                         engine::Vec2 size, const char* operation) {
    // With anchor (0, 0) the offset is simply the centre in canvas pixels.
    GameObject& o = placed(canvas, name, {0, 0}, centre, size);
    auto& b = o.addComponent<engine::Button>();
    b.onClick = {engine::Call{target, operation, std::nullopt}};
    return b;
  }
  // Down and up at one point with no engine step between them: clicks are recorded during the up
  // call itself.
  void tap(float x, float y, long long pointer = engine::UiPointers::kMouse) {
    pointers->down(pointer, x, y);
    pointers->up(pointer, x, y);
  }

  engine::Engine eng;
  std::vector<std::string> clicks;
  UiClickTarget* target = nullptr;
  engine::Button* play = nullptr;
  engine::Button* pause = nullptr;
  engine::Button* behind = nullptr;
  engine::Joystick* stick = nullptr;
  engine::UiPointers* pointers = nullptr;
};

TEST_F(ScreenUi, ItemsComeInDrawingOrderWithTheirLook) {
  auto items = engine::buildUiFrame(eng.scene(), {1000, 500}, pointers);
  std::vector<std::string> order;
  // Name and kind are joined into one string, so a single comparison covers both and a failure
  // prints the whole order.
  for (const auto& item : items)
    order.push_back(item.object->name() + ":" + std::to_string(static_cast<int>(item.kind)));
  auto code = [](const char* name, UiItemKind kind) {
    return std::string(name) + ":" + std::to_string(static_cast<int>(kind));
  };
  EXPECT_EQ(order, (std::vector<std::string>{
                       code("Back", UiItemKind::Image), code("Play", UiItemKind::Button),
                       code("Icon", UiItemKind::Image), code("Label", UiItemKind::Text),
                       code("Pause", UiItemKind::Button), code("Behind", UiItemKind::Button),
                       code("Panel", UiItemKind::Image), code("Stick", UiItemKind::Joystick)}));
  // The indices follow the order checked above: 1 is Play, 3 its Label, 4 Pause.
  EXPECT_EQ(items[1].color, (Vec3{0, 1, 0}));
  EXPECT_EQ(items[1].rect, (Rect{100, 100, 200, 100}));
  EXPECT_FALSE(items[4].interactable);
  // Has to stop the test on failure, as the next lines read the first run.
  ASSERT_EQ(items[3].runs.size(), 1u);
  EXPECT_TRUE(items[3].runs[0].bold);
  EXPECT_EQ(items[3].runs[0].text, "Play");

  // On a half-size screen the text shrinks with the canvas.
  auto half = engine::buildUiFrame(eng.scene(), {500, 250});
  // The factor is 0.5, so font size 40 becomes 20.
  EXPECT_FLOAT_EQ(half[3].runs[0].size, 20);

  // Hidden objects draw nothing.
  play->gameObject().setActive(false);
  // Play takes its Icon and Label with it, which leaves 5 of the 8 items.
  EXPECT_EQ(engine::buildUiFrame(eng.scene(), {1000, 500}).size(), items.size() - 3);
}

TEST_F(ScreenUi, AButtonClicksWhenThePointerComesUpOverIt) {
  struct Case {
    const char* what;
    float downX, downY, upX, upY;
    std::vector<std::string> clicks;
  };
  // Play spans x 100..300, so coming up at 350 is outside it and clicks nothing, and going down at
  // 350 never pressed it. The greyed-out button and the covering panel give no click either, and
  // the tap on the panel does not reach Behind.
  const Case cases[] = {
      {"tap on the button", 150, 150, 150, 150, {"play"}},
      {"tap on its icon", 140, 150, 140, 150, {"play"}},
      {"slide off before letting go", 150, 150, 350, 150, {}},
      {"slide on from outside", 350, 150, 150, 150, {}},
      {"tap on a greyed-out button", 850, 50, 850, 50, {}},
      {"tap on the panel over a button", 500, 350, 500, 350, {}},
      {"tap on nothing", 700, 50, 700, 50, {}},
  };
  for (const Case& c : cases) {
    // Each row must see its own clicks only, since all rows share one scene and one list.
    clicks.clear();
    pointers->down(engine::UiPointers::kMouse, c.downX, c.downY);
    pointers->up(engine::UiPointers::kMouse, c.upX, c.upY);
    EXPECT_EQ(clicks, c.clicks) << c.what;
  }
}

TEST_F(ScreenUi, PressedAndHoveredStatesFollowThePointer) {
  // A move without a press is enough to hover.
  pointers->move(engine::UiPointers::kMouse, 150, 150);
  EXPECT_TRUE(pointers->hovers(*play));
  pointers->down(engine::UiPointers::kMouse, 150, 150);
  EXPECT_TRUE(pointers->presses(*play));
  // The pressed look comes from the pointers passed in as the third argument.
  EXPECT_TRUE(engine::buildUiFrame(eng.scene(), {1000, 500}, pointers)[1].pressed);
  pointers->cancelAll();
  EXPECT_FALSE(pointers->presses(*play));
  // Comes up over Play, which would click if the press had not been cancelled.
  pointers->up(engine::UiPointers::kMouse, 150, 150);
  EXPECT_TRUE(clicks.empty()) << "a cancelled press never clicks";
}

TEST_F(ScreenUi, TheJoystickFollowsItsFingerWhileAnotherTapsAButton) {
  engine::Input& input = eng.system<engine::Input>();
  // Separate ids keep the two touches apart: the thumb holds the stick while the finger is free to
  // tap.
  const long long thumb = 7, finger = 8;
  EXPECT_TRUE(pointers->down(thumb, 100, 400));  // the pad's centre
  EXPECT_FLOAT_EQ(input.axis("Vertical"), 0);
  // The pad is 200 wide, so the rim is 100 pixels from its centre. Going up lowers y but gives a
  // positive Vertical value.
  pointers->move(thumb, 100, 300);  // straight up, to the rim
  EXPECT_FLOAT_EQ(input.axis("Vertical"), 1);
  EXPECT_FLOAT_EQ(input.axis("Horizontal"), 0);
  // 300 pixels from the centre is three times the radius, and the value is still limited to 1.
  pointers->move(thumb, 400, 400);  // far to the right, off the pad: held at the rim
  EXPECT_FLOAT_EQ(input.axis("Horizontal"), 1);
  EXPECT_FLOAT_EQ(input.axis("Vertical"), 0);
  // 5 of 100 pixels is 0.05, below the dead zone of 0.1.
  pointers->move(thumb, 105, 400);  // inside the dead zone
  EXPECT_FLOAT_EQ(input.axis("Horizontal"), 0);
  // What lies beyond the dead zone is stretched to the full range: (0.5 - 0.1) / 0.9 is about
  // 0.444, so the value starts from 0 at the zone's edge and still reaches 1 at the rim.
  pointers->move(thumb, 150, 400);  // half way: past the dead zone, a little less than half
  EXPECT_NEAR(input.axis("Horizontal"), (0.5f - 0.1f) / 0.9f, 1e-5);

  // A full down and up by another pointer must not release the stick.
  tap(150, 150, finger);
  EXPECT_EQ(clicks, (std::vector<std::string>{"play"}));
  EXPECT_TRUE(stick->held());

  pointers->up(thumb, 150, 400);
  EXPECT_FALSE(stick->held());
  EXPECT_FLOAT_EQ(input.axis("Horizontal"), 0);

  // Hiding the pad while held lets go of it too.
  pointers->down(thumb, 100, 300);
  EXPECT_FLOAT_EQ(input.axis("Vertical"), 1);
  // No up event and no engine step follow, so hiding alone has to bring the axis back to 0.
  stick->gameObject().setActive(false);
  EXPECT_FLOAT_EQ(input.axis("Vertical"), 0);
}

TEST_F(ScreenUi, TheShownButtonForAnOperationIsTheInteractableOne) {
  // The only button for this operation is greyed out, so the lookup gives null.
  EXPECT_EQ(engine::shownButton(eng.scene(), "_pause"), nullptr);
  pause->interactable = true;
  EXPECT_EQ(engine::shownButton(eng.scene(), "_pause"), pause);
  // Being interactable is not enough: the object must be active too.
  pause->gameObject().setActive(false);
  EXPECT_EQ(engine::shownButton(eng.scene(), "_pause"), nullptr);
  EXPECT_EQ(engine::shownButton(eng.scene(), "play"), play);
}

}  // namespace
