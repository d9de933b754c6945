// Scenes from the catalog through the engine: by name, by build index, in the background with
// activation held back, and what a scene change keeps.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/data/scene_catalog.h"
#include "platform/engine/engine.h"
#include "tests/data/data_kinds.h"
#include "tests/support/run_binary.h"

namespace {

namespace fs = std::filesystem;

// Every catalog here opens on this folder: the game's scenes lie in its scenes subfolder, while
// broken, override or a temporary folder is passed separately as a test folder.
const fs::path kRoot = fs::path(RC_SOURCE_DIR) / "tests/data/fixtures";

// Gives each test a fresh engine whose scenes come from the fixtures, with the broken folder
// searched as well.
class SceneLoading : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    auto catalog = engine::SceneCatalog::open(kRoot, {kRoot / "broken"}, error);
    ASSERT_TRUE(catalog) << error;
    // The raw pointer has to be taken before the move, which empties catalog. It stays usable only
    // while the engine keeps the provider, so no test here installs another one.
    catalog_ = catalog.get();
    engine.setSceneProvider(std::move(catalog));
  }
  void frame() { engine.step(1.0 / 60); }

  engine::Engine engine;
  // Declared after engine because its initializer calls engine.log(); members are built in
  // declaration order and destroyed in reverse, so the capture also goes first.
  engine::LogCapture log{engine.log()};
  engine::SceneCatalog* catalog_ = nullptr;
};

TEST_F(SceneLoading, TheBuildListGivesNamesAndIndices) {
  EXPECT_EQ(catalog_->buildOrder(), (std::vector<std::string>{"DataFirst", "DataSecond"}));
  // The list has two entries, so 0 and 1 are the valid indices. Past the end and below zero both
  // give nullopt rather than an error.
  EXPECT_EQ(catalog_->nameAt(1), "DataSecond");
  EXPECT_EQ(catalog_->nameAt(2), std::nullopt);
  EXPECT_EQ(catalog_->nameAt(-1), std::nullopt);
  EXPECT_EQ(catalog_->indexOf("DataFirst"), 0);
  EXPECT_EQ(catalog_->indexOf("wrong_type"), -1);  // found in a test folder, not in the build
}

TEST(SceneCatalogFolders, ATestFolderIsSearchedBeforeTheGamesScenes) {
  std::string error;
  auto catalog = engine::SceneCatalog::open(kRoot, {kRoot / "override"}, error);
  ASSERT_TRUE(catalog) << error;
  // Both folders hold a DataFirst and the override's wins; DataSecond exists only among the game's
  // scenes, so the search falls through to them.
  EXPECT_EQ(catalog->fileOf("DataFirst"), kRoot / "override" / "DataFirst.json");
  EXPECT_EQ(catalog->fileOf("DataSecond"), kRoot / "scenes" / "DataSecond.json");
  auto scene = catalog->build("DataFirst", error);
  ASSERT_TRUE(scene) << error;
  EXPECT_EQ(scene->buildIndex(), 0);  // still the build's first scene
  ASSERT_EQ(scene->roots().size(), 1u);
  EXPECT_EQ(scene->roots()[0]->name(), "FromTheTestFolder");
}

TEST_F(SceneLoading, LoadByBuildIndexReplacesTheSceneAtTheEndOfTheFrame) {
  engine.loadScene(1);
  // loadScene only records the request: until the frame is stepped, the engine still has its
  // unnamed starting scene.
  EXPECT_EQ(engine.scene().name(), "");
  frame();
  EXPECT_EQ(engine.scene().name(), "DataSecond");
  EXPECT_EQ(engine.scene().buildIndex(), 1);
  EXPECT_NE(engine.findActive("CrateA"), nullptr);
  // Checked before the bad request below, so that the single error line expected later can only
  // come from index 7.
  EXPECT_TRUE(log.errors().empty());

  engine.loadScene(7);
  frame();
  EXPECT_EQ(engine.scene().name(), "DataSecond");
  EXPECT_EQ(log.errors(), std::vector<std::string>{
                              "cannot load scene at build index 7: the build has no scene there"});
}

TEST_F(SceneLoading, ABrokenSceneIsAnErrorLineAndTheRunningSceneStays) {
  engine.loadScene("DataFirst");
  frame();
  // The name resolves through the broken folder, so the load fails while the file is being read,
  // not while it is being looked up. The message names the file relative to kRoot, then the
  // object, component and field at fault.
  engine.loadScene("wrong_type");
  frame();
  EXPECT_EQ(engine.scene().name(), "DataFirst");
  EXPECT_NE(engine.findActive("Manager"), nullptr);
  EXPECT_EQ(log.errors(), std::vector<std::string>{
                              "cannot load scene \"wrong_type\": broken/wrong_type.json:3:79: "
                              "/A#DataProbe field count: expected integer, not text \"five\""});
}

TEST_F(SceneLoading, ABackgroundLoadHeldBackWaitsAtNinetyPercentUntilAllowed) {
  engine.loadScene("DataFirst");
  frame();
  auto op = engine.loadSceneAsync("DataSecond");
  op->allowSceneActivation = false;
  EXPECT_EQ(op->progress(), 0);
  // The first frame already finishes the loading work; the other four show that waiting longer
  // neither moves progress past 0.9 nor swaps the scene.
  for (int i = 0; i < 5; ++i) {
    frame();
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(engine.scene().name(), "DataFirst");
  }
  // Raising the flag does not swap anything by itself, so one more frame has to run before the
  // operation is done.
  op->allowSceneActivation = true;
  frame();
  EXPECT_TRUE(op->isDone());
  EXPECT_FALSE(op->failed());
  EXPECT_FLOAT_EQ(op->progress(), 1.0f);
  EXPECT_EQ(engine.scene().name(), "DataSecond");
  EXPECT_EQ(engine.scene().buildIndex(), 1);
  EXPECT_NE(engine.findActive("Watcher"), nullptr);
}

TEST_F(SceneLoading, AnAllowedBackgroundLoadIsDoneAfterOneFrameAndAFailedOneReportsIt) {
  // allowSceneActivation is left alone here, which shows that activation is allowed by default.
  auto op = engine.loadSceneAsync("DataFirst");
  frame();
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(engine.scene().name(), "DataFirst");

  auto bad = engine.loadSceneAsync("NoSuchScene");
  frame();
  // A failed load is done as well as failed, so code that waits on isDone() does not wait forever
  // and must ask failed() afterwards.
  EXPECT_TRUE(bad->isDone());
  EXPECT_TRUE(bad->failed());
  EXPECT_EQ(engine.scene().name(), "DataFirst");
  EXPECT_EQ(log.errors(),
            std::vector<std::string>{"cannot load scene \"NoSuchScene\": there is no scene named "
                                     "\"NoSuchScene\" (no file scenes/NoSuchScene.json)"});
}

// The names of a scene's objects, depth first.
std::vector<std::string> objectNames(const engine::Scene& scene) {
  std::vector<std::string> names;
  // A lambda cannot name itself, so it receives itself as self. The explicit void return type is
  // needed because the recursive call comes before a return type could be deduced.
  auto walk = [&](auto& self, const engine::GameObject& o) -> void {
    // The parent is recorded before its children, and by path, so that lids with the same name
    // under different crates stay distinct.
    names.push_back(o.path());
    for (auto& child : o.children())
      self(self, *child);
  };
  for (auto& root : scene.roots())
    walk(walk, *root);
  return names;
}

TEST(SceneLoadingInPieces, ABigSceneIsMadeAcrossFramesAndComesOutAsAWholeLoadWould) {
  testsupport::TempDir dir;
  {
    // Far more objects than a frame makes: crates with a lid each.
    std::ofstream big(dir.path() / "Big.json");
    big << "{\"objects\": [";
    // The comma goes before every entry except the first, since JSON allows none after the last.
    // 1,200 crates with a lid each make 2,400 objects. The enclosing block closes the stream, so
    // the file is complete before the catalog reads it.
    for (int i = 0; i < 1200; ++i)
      big << (i ? "," : "") << "{\"name\": \"Crate" << i << "\", \"position\": [" << i
          << ", 0, 0], \"children\": [{\"name\": \"Lid\"}]}";
    big << "]}";
  }
  std::string error;
  auto catalog = engine::SceneCatalog::open(kRoot, {dir.path()}, error);
  ASSERT_TRUE(catalog) << error;
  // The reference copy is built in one go, before the catalog is moved into the engine and can no
  // longer be used from here.
  std::unique_ptr<engine::Scene> whole = catalog->build("Big", error);
  ASSERT_TRUE(whole) << error;
  engine::Engine engine;
  engine.setSceneProvider(std::move(catalog));
  engine.loadScene("DataFirst");
  engine.step(1.0 / 60);

  auto op = engine.loadSceneAsync("Big");
  std::vector<float> progress;
  // The limit of 20 frames ends the loop if the load never finishes, and the assertion after it
  // then reports that.
  for (int frame = 0; frame < 20 && !op->isDone(); ++frame) {
    engine.step(1.0 / 60);
    progress.push_back(op->progress());
    if (!op->isDone()) {
      EXPECT_EQ(engine.scene().name(), "DataFirst") << "frame " << frame;
    }
  }
  ASSERT_TRUE(op->isDone());
  ASSERT_GE(progress.size(), 3u) << "2,400 objects are more than a frame makes";
  // The first sample lies strictly between 0 and 0.9: some objects are made after one frame, but
  // not all of them.
  EXPECT_GT(progress.front(), 0);
  EXPECT_LT(progress.front(), 0.9f);
  for (size_t i = 1; i < progress.size(); ++i)
    EXPECT_GE(progress[i], progress[i - 1]) << "progress never goes back";
  EXPECT_EQ(engine.scene().name(), "Big");
  EXPECT_EQ(objectNames(engine.scene()), objectNames(*whole));
}

TEST(SceneLoadingInPieces, AHeldBigSceneWaitsAtNineTenthsOnceMade) {
  testsupport::TempDir dir;
  {
    std::ofstream big(dir.path() / "Big.json");
    big << "{\"objects\": [";
    for (int i = 0; i < 1500; ++i)
      big << (i ? "," : "") << "{\"name\": \"Crate" << i << "\"}";
    big << "]}";
  }
  std::string error;
  auto catalog = engine::SceneCatalog::open(kRoot, {dir.path()}, error);
  ASSERT_TRUE(catalog) << error;
  engine::Engine engine;
  engine.setSceneProvider(std::move(catalog));
  auto op = engine.loadSceneAsync("Big");
  op->allowSceneActivation = false;
  // Ten frames must be enough to make all 1,500 objects; the load then rests at 0.9 until it is
  // allowed to activate.
  for (int frame = 0; frame < 10; ++frame)
    engine.step(1.0 / 60);
  EXPECT_FALSE(op->isDone());
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_NE(engine.scene().name(), "Big");
  op->allowSceneActivation = true;
  engine.step(1.0 / 60);
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(engine.scene().name(), "Big");
}

TEST_F(SceneLoading, ClassWideStateAndTheTimeScaleSurviveALoad) {
  // The counter is static and shared by the whole test program, so it is set to a known value
  // first: 40, then 41 and 42 after two loads.
  data_test::DataCounter::created = 40;
  // With time stopped, both loads below still finish within their frame.
  engine.time().setTimeScale(0);
  engine.loadScene("DataFirst");
  frame();
  EXPECT_EQ(data_test::DataCounter::created, 41);  // the new scene's counter was created
  engine.loadScene("DataFirst");
  frame();
  EXPECT_EQ(data_test::DataCounter::created, 42);
  EXPECT_EQ(engine.time().timeScale(), 0);
}

TEST_F(SceneLoading, ObjectsAreCreatedInFileOrderDepthFirstWhenTheSceneStarts) {
  engine.loadScene("DataSecond");
  frame();
  std::vector<std::string> order;
  // The list holds components, not objects, and may contain null entries, which are skipped. An
  // object with two components would appear twice in order.
  for (engine::Component* c : engine.scene().components())
    if (c) order.push_back(c->gameObject().path());
  // Inactive objects (CrateB and what is under it) are not created yet.
  EXPECT_EQ(order, (std::vector<std::string>{"/CrateA", "/CrateA/Lid", "/Pallet", "/Pallet/Top",
                                             "/Pallet/Top/Lid", "/Watcher", "/BigCrate",
                                             "/BigCrate/Lid"}));
}

}  // namespace
