// Scene files -> scenes: values of every field type, defaults, prefabs and their overrides,
// references into and across prefab instances.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/core/registry.h"
#include "platform/data/scene_catalog.h"
#include "platform/data/scene_file.h"
#include "platform/engine/engine.h"
#include "tests/data/data_kinds.h"

namespace {

using data_test::DataProbe;
using engine::GameObject;
using engine::Scene;

// Builds scenes from valid fixtures and checks what ends up in the objects: names, tags,
// placement, field values, wired calls and the copies made from prefabs. Most tests get a scene by
// name from the catalog, find a component by its path and compare its fields as text, which covers
// plain values, references and calls in one form. One test runs the scene in an engine to see that
// wired calls arrive, and the last loads from a string that is destroyed before the scene is read.
const std::filesystem::path kRoot = std::filesystem::path(RC_SOURCE_DIR) / "tests/data/fixtures";

// Failures are recorded with EXPECT because ASSERT cannot be used in a function that returns a
// value. Callers get null instead and have to ASSERT on it before using the scene. The catalog
// ends with this function, so the scene must not depend on it.
std::unique_ptr<Scene> buildFixture(const std::string& name) {
  std::string error;
  auto catalog = engine::SceneCatalog::open(kRoot, {}, error);
  EXPECT_TRUE(catalog) << error;
  if (!catalog) return nullptr;
  auto scene = catalog->build(name, error);
  EXPECT_TRUE(scene) << error;
  return scene;
}

/// Every field of a component as its text, keyed by wiring key.
std::map<std::string, std::string> fieldTexts(const engine::Component& c) {
  std::map<std::string, std::string> out;
  // The component only knows its kind through the registry, so its kind has to be registered there
  // for the fields to be listed.
  const engine::ComponentKind* kind = engine::Registry::global().kindOf(c);
  for (const engine::FieldInfo& f : kind->fields)
    out[f.key] = f.read(c).toText();
  return out;
}

// The reference points into the scene and is valid only as long as the scene lives. The path is
// added to both checks, so a failure tells which lookup went wrong.
DataProbe& probeAt(const Scene& scene, const std::string& path) {
  GameObject* o = scene.findPath(path);
  EXPECT_NE(o, nullptr) << path;
  DataProbe* p = o ? o->getComponent<DataProbe>() : nullptr;
  EXPECT_NE(p, nullptr) << path;
  return *p;
}

TEST(SceneFile, EveryFieldTypeRoundTripsThroughItsText) {
  auto scene = buildFixture("DataFirst");
  ASSERT_TRUE(scene);
  EXPECT_EQ(scene->name(), "DataFirst");
  EXPECT_EQ(scene->buildIndex(), 0);
  // The whole map is compared, so a field added to DataProbe must be added here too. The text
  // forms differ by type: a label is quoted, a clip path and a call's argument are not, and an
  // empty entry in a list of references reads "none".
  std::map<std::string, std::string> expected{
      {"flag", "true"},
      {"count", "5"},
      {"speed", "3"},
      {"label", "\"hello\""},
      {"offset", "(0, 0.5, -1)"},
      {"target", "/Canvas/Panel"},
      {"probe", "/Canvas/Panel#DataProbe"},
      {"anything", "/Canvas#DataOther"},
      {"clip", "audio/horn.wav"},
      {"onUse", "/Canvas/Panel#DataProbe._add(2)"},
      {"targets", "[/Canvas, none, /Canvas/Panel]"},
      {"calls", "[/Manager#DataProbe._ping(), /Canvas/Panel#DataProbe._say(hi there)]"},
      {"numbers", "[1, 0.25]"},
  };
  EXPECT_EQ(fieldTexts(probeAt(*scene, "/Manager")), expected);
}

TEST(SceneFile, FieldsTheFileLeavesOutKeepTheirDefaults) {
  auto scene = buildFixture("DataFirst");
  ASSERT_TRUE(scene);
  // An unset reference or clip reads "none", an empty list "[]", and a call with neither target
  // nor operation "none.()".
  std::map<std::string, std::string> expected{
      {"flag", "false"},       {"count", "7"},       {"speed", "2.5"},  {"label", "\"panel\""},
      {"offset", "(1, 2, 3)"}, {"target", "none"},   {"probe", "none"}, {"anything", "none"},
      {"clip", "none"},        {"onUse", "none.()"}, {"targets", "[]"}, {"calls", "[]"},
      {"numbers", "[]"},
  };
  EXPECT_EQ(fieldTexts(probeAt(*scene, "/Canvas/Panel")), expected);
}

TEST(SceneFile, ObjectsKeepTheirPlacementTagAndActiveFlags) {
  auto scene = buildFixture("DataFirst");
  ASSERT_TRUE(scene);
  // Stops the test before roots()[0] could be read from an empty list.
  ASSERT_EQ(scene->roots().size(), 2u);
  GameObject& manager = *scene->roots()[0];
  EXPECT_EQ(manager.name(), "Manager");
  EXPECT_EQ(manager.tag(), "Player");
  EXPECT_EQ(manager.localPosition(), (engine::Vec3{1, 2, 3}));
  // The angle is a floating-point result, so it is compared with a tolerance where the position
  // above must match exactly.
  EXPECT_NEAR(manager.eulerAngles().y, 90, 1e-3);
  ASSERT_EQ(manager.components().size(), 2u);
  EXPECT_EQ(manager.components()[1]->kindName(), "DataCounter");
  GameObject* panel = scene->findPath("/Canvas/Panel");
  ASSERT_NE(panel, nullptr);
  // This is the object's own flag: the panel is inactive while its parent, checked next, stays
  // active.
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_TRUE(scene->findPath("/Canvas")->activeSelf());
  EXPECT_EQ(scene->findPath("/Canvas")->tag(), "Untagged");
  EXPECT_FALSE(probeAt(*scene, "/Canvas/Panel").enabled());
  EXPECT_TRUE(probeAt(*scene, "/Manager").enabled());
}

TEST(SceneFile, WiredCallsReachTheirTargetsOnceRunning) {
  engine::Engine engine;
  auto scene = buildFixture("DataFirst");
  ASSERT_TRUE(scene);
  // The engine takes the scene over and the local pointer is empty from here on, so the probes are
  // looked up through engine.scene().
  engine.runScene(std::move(scene));
  DataProbe& manager = probeAt(engine.scene(), "/Manager");
  DataProbe& panel = probeAt(engine.scene(), "/Canvas/Panel");
  // onUse calls _add(2) on the panel. The loop then calls _ping on the manager itself and _say on
  // the panel. Each operation runs once, which gives the 2, the text and the single ping checked
  // below.
  manager.onUse.invoke(engine.log());
  for (const engine::Call& c : manager.calls)
    c.invoke(engine.log());
  EXPECT_EQ(panel.added, 2);
  EXPECT_EQ(panel.said, "hi there");
  EXPECT_EQ(manager.pings, 1);
}

TEST(SceneFile, PrefabInstancesGetTheirOwnCopiesAndOverrides) {
  auto scene = buildFixture("DataSecond");
  ASSERT_TRUE(scene);
  // Paths inside the prefab point at each instance's own copies.
  EXPECT_EQ(fieldTexts(probeAt(*scene, "/CrateA"))["target"], "/CrateA/Lid");
  EXPECT_EQ(fieldTexts(probeAt(*scene, "/CrateA"))["probe"], "/CrateA/Lid#DataProbe");
  // A reference from the lid up to its own crate follows the instance too: in CrateB it names
  // /CrateB, not the name used in the prefab.
  EXPECT_EQ(fieldTexts(probeAt(*scene, "/CrateB/Lid"))["onUse"], "/CrateB#DataProbe._ping()");
  EXPECT_EQ(fieldTexts(probeAt(*scene, "/CrateA"))["label"], "\"crate\"");
  EXPECT_EQ(scene->findPath("/CrateA")->tag(), "cargo");
  EXPECT_EQ(scene->findPath("/CrateA")->localPosition(), (engine::Vec3{4, 0, 10}));

  // The instance's own keys and its overrides.
  GameObject* b = scene->findPath("/CrateB");
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(b->activeSelf());
  EXPECT_EQ(b->tag(), "spare");
  // A copy of the texts, not a view of the component. Looking up a key that does not exist adds an
  // empty text, so a misspelled key fails the comparison.
  auto bRoot = fieldTexts(probeAt(*scene, "/CrateB"));
  EXPECT_EQ(bRoot["label"], "\"crate b\"");
  EXPECT_EQ(bRoot["probe"], "/CrateA/Lid#DataProbe");  // across instances
  EXPECT_EQ(bRoot["target"], "/CrateB/Lid");           // untouched prefab value stays
  GameObject* bLid = scene->findPath("/CrateB/Lid");
  ASSERT_NE(bLid, nullptr);
  EXPECT_FALSE(bLid->activeSelf());
  EXPECT_EQ(bLid->localPosition(), (engine::Vec3{0, 2, 0}));
  EXPECT_EQ(fieldTexts(probeAt(*scene, "/CrateB/Lid"))["count"], "11");
  EXPECT_EQ(fieldTexts(probeAt(*scene, "/CrateB/Lid"))["label"], "\"lid\"");
  // CrateB's override of the count to 11 must stay in that instance; the lid of CrateA still has
  // 7.
  EXPECT_EQ(fieldTexts(probeAt(*scene, "/CrateA/Lid"))["count"], "7");
  // Added children: one under the root, one under a prefab object.
  ASSERT_EQ(b->childCount(), 2u);
  EXPECT_EQ(b->child(1)->name(), "Extra");
  EXPECT_NE(scene->findPath("/CrateB/Lid/Sticker"), nullptr);
  // An added child can refer to objects of its own instance, even to another added one, as well as
  // to a different instance.
  auto extra = fieldTexts(probeAt(*scene, "/CrateB/Extra"));
  EXPECT_EQ(extra["target"], "/CrateB/Lid/Sticker");
  EXPECT_EQ(extra["probe"], "/CrateA#DataProbe");
}

TEST(SceneFile, APrefabMadeFromAnotherPrefabSeesItselfUnderItsOwnName) {
  auto scene = buildFixture("DataSecond");
  ASSERT_TRUE(scene);
  ASSERT_NE(scene->findPath("/BigCrate"), nullptr);
  EXPECT_EQ(scene->findPath("/BigCrate")->localPosition(), (engine::Vec3{9, 0, 0}));
  // The lid belongs to the inner prefab, but its references must name the outer instance,
  // /BigCrate, both in the plain target and in the wired call.
  auto lid = fieldTexts(probeAt(*scene, "/BigCrate/Lid"));
  EXPECT_EQ(lid["label"], "\"big lid\"");
  EXPECT_EQ(lid["target"], "/BigCrate");
  EXPECT_EQ(lid["onUse"], "/BigCrate#DataProbe._ping()");
  EXPECT_EQ(fieldTexts(probeAt(*scene, "/BigCrate"))["target"], "/BigCrate/Lid");
}

TEST(SceneFile, NestedPrefabsResolveInsideTheOuterInstance) {
  auto scene = buildFixture("DataSecond");
  ASSERT_TRUE(scene);
  GameObject* pallet = scene->findPath("/Pallet");
  ASSERT_NE(pallet, nullptr);  // an instance without a name takes its prefab root's
  EXPECT_EQ(fieldTexts(probeAt(*scene, "/Pallet"))["probe"], "/Pallet/Top/Lid#DataProbe");
  EXPECT_EQ(fieldTexts(probeAt(*scene, "/Pallet/Top"))["target"], "/Pallet/Top/Lid");
  EXPECT_EQ(scene->findPath("/Pallet/Top")->localPosition(), (engine::Vec3{0, 0.5f, 0}));
  EXPECT_EQ(scene->findPath("/Pallet/Top/Lid")->tag(), "lidded");
  // Watcher looks in from outside: a scene object can refer to an object two prefabs deep, and to
  // a child that was added to an instance.
  auto watcher = fieldTexts(probeAt(*scene, "/Watcher"));
  EXPECT_EQ(watcher["probe"], "/Pallet/Top/Lid#DataProbe");
  EXPECT_EQ(watcher["targets"], "[/CrateA/Lid, /CrateB/Lid/Sticker]");
}

}  // namespace

namespace {

// The loader reads the text in place; what it builds must own every name and value, so that
// the text can go away as soon as the load returns.
TEST(SceneFile, TheBuiltSceneOwnsItsTextsOnceTheSourceIsGone) {
  engine::SceneFileOptions options;
  options.root = kRoot;
  std::string clip;
  // Any regular file in the folder will do, so the test does not depend on a particular clip. The
  // clip has to exist because the loader refuses a missing one.
  for (const auto& entry : std::filesystem::directory_iterator(kRoot / "assets/audio"))
    if (entry.is_regular_file()) clip = "audio/" + entry.path().filename().string();
  ASSERT_FALSE(clip.empty());
  // The text lives on the heap so that the test can end its life at a chosen moment. The raw
  // string is split to put the clip's path between its two halves.
  auto text = std::make_unique<std::string>(
      R"({"objects": [{"name": "Barn", "tag": "Finish", "components": [{"kind": "DataProbe",
          "fields": {"label": "hay bales", "clip": ")" +
      clip + R"(", "onUse": {"target": "/Barn#DataProbe", "operation": "_say",
          "argument": "moo"}}}]}]})");
  engine::SceneFileResult result = engine::loadSceneText(*text, "inline.json", options);
  ASSERT_TRUE(result.scene) << (result.errors.empty() ? "" : result.errors.front());
  // Freed memory often keeps its old bytes, so a view into the text might still look right.
  // Overwriting it first turns such a view into '#' characters, which fail the comparisons below.
  std::fill(text->begin(), text->end(), '#');
  text.reset();

  DataProbe& probe = probeAt(*result.scene, "/Barn");
  EXPECT_EQ(probe.gameObject().name(), "Barn");
  EXPECT_EQ(probe.gameObject().tag(), "Finish");
  EXPECT_EQ(probe.label, "hay bales");
  EXPECT_EQ(probe.clip.path, clip);
  EXPECT_EQ(probe.onUse.operation, "_say");
  EXPECT_EQ(probe.onUse.argument, std::optional<std::string>("moo"));
}

}  // namespace
