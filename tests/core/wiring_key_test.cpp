// An unwired reference is reported under the scene's wiring key, taken from the registration:
// the member's C++ name may differ from the key, and an array element carries its index.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/registry.h"
#include "platform/engine/engine.h"

namespace {

// Holds one reference of each shape the report must name: a member whose key differs from its
// name, a plain one, an array element and a component reference.
class WiringKeyProbe : public engine::Component {
 public:
  engine::ObjectRef Next;  // wired as "_Next": C++ reserves the spelling
  engine::ObjectRef plain;
  std::vector<engine::ObjectRef> items;
  engine::Ref<engine::Component> buddy;
};
// `wired()` is handed only the member itself, so the name in its message has to come from these
// keys. That is how `Next` is reported as "_Next".
RC_REGISTER_COMPONENT(WiringKeyProbe, [](auto& k) {
  k.field("_Next", &WiringKeyProbe::Next);
  k.field("plain", &WiringKeyProbe::plain);
  k.field("items", &WiringKeyProbe::items);
  k.field("buddy", &WiringKeyProbe::buddy);
});

TEST(UnwiredFieldKey, EmptyReferencesAreReportedOnceUnderTheirRegisteredKeys) {
  engine::Engine eng;
  auto scene = std::make_unique<engine::Scene>("Test");
  engine::GameObject& holder = scene->createObject({.name = "Holder"});
  auto& probe = holder.addComponent<WiringKeyProbe>();
  // Makes three empty references to pick from. Resize before taking references to elements, since
  // growing a vector may move them.
  probe.items.resize(3);
  eng.runScene(std::move(scene));
  engine::LogCapture log(eng.log());

  EXPECT_EQ(probe.wired(probe.Next), nullptr);
  // Asked a second time on purpose: five calls must leave only four lines.
  EXPECT_EQ(probe.wired(probe.Next), nullptr);
  EXPECT_EQ(probe.wired(probe.plain), nullptr);
  EXPECT_EQ(probe.wired(probe.items[2]), nullptr);
  EXPECT_EQ(probe.wired(probe.buddy), nullptr);

  // Compares the whole list, so an extra line, a missing one or a different order fails as well.
  EXPECT_EQ(log.errors(), (std::vector<std::string>{
                              "empty reference: WiringKeyProbe._Next on /Holder is not wired",
                              "empty reference: WiringKeyProbe.plain on /Holder is not wired",
                              "empty reference: WiringKeyProbe.items[2] on /Holder is not wired",
                              "empty reference: WiringKeyProbe.buddy on /Holder is not wired",
                          }));
}

TEST(UnwiredFieldKey, AWiredReferenceIsReturnedWithoutALine) {
  engine::Engine eng;
  auto scene = std::make_unique<engine::Scene>("Test");
  engine::GameObject& holder = scene->createObject({.name = "Holder"});
  engine::GameObject& other = scene->createObject({.name = "Other"});
  auto& probe = holder.addComponent<WiringKeyProbe>();
  // Wires the member by hand, in place of scene data.
  probe.plain.reset(&other);
  eng.runScene(std::move(scene));
  engine::LogCapture log(eng.log());

  EXPECT_EQ(probe.wired(probe.plain), &other);
  // The lookup goes by the member's address inside this component, so pass the member itself and
  // not a copy.
  EXPECT_EQ(probe.fieldKey(&probe.plain), "plain");
  EXPECT_TRUE(log.errors().empty());
}

}  // namespace
