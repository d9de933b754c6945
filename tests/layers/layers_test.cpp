// The include check refuses what would break the layers: a game file reaching for what the
// engine is built on or for a front end, a subsystem including a front end, and a module
// including a module or library it does not link, and game folders that include each other in
// a cycle.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/run_binary.h"

namespace {

// Runs the check as a CMake script over a temporary tree. The definitions stand before -P because
// CMake wants them set ahead of the script. The module rules come from RC_LAYERS_FILE and not from
// the tree, so the expected messages below depend on the modules and links that file lists.
testsupport::ProcessResult checkTree(const testsupport::TempDir& tree) {
  return testsupport::runProgram(RC_CMAKE, {"-DROOT=" + tree.path().string(),
                                            "-DLAYERS=" RC_LAYERS_FILE, "-P", RC_LAYERS_CHECK});
}

// None of the included headers is written to the tree, so the check has to judge an include by its
// path, without opening the header.
TEST(LayersTest, IncludesAlongTheLayersPass) {
  testsupport::TempDir tree;
  tree.write("platform/core/scene.h", "#include <vector>\n#include \"platform/core/math.h\"\n");
  tree.write("platform/physics/physics.cpp",
             "#include <box2d/box2d.h>\n#include \"platform/engine/engine.h\"\n"
             "#include \"platform/assets/mesh_cache.h\"\n");
  tree.write("platform/frontend/headless/verbs/anim_verbs.cpp",
             "#include \"platform/anim/animation.h\"\n");
  tree.write("triggers/dogpoint.cpp", "#include \"platform/physics/physics.h\"\n");
  // The app folder may include the front end. The same header is refused in the next test when a
  // file in missions or platform/anim includes it.
  tree.write("app/main.cpp", "#include \"platform/frontend/headless/scenario.h\"\n");
  testsupport::ProcessResult r = checkTree(tree);
  EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST(LayersTest, EachWrongIncludeIsOneLineNamingFileAndHeader) {
  // The include carries its own quotes or angle brackets, because it is pasted into the file as it
  // stands.
  struct Case {
    const char* file;
    const char* include;
    const char* expected;
  };
  const Case cases[] = {
      {"triggers/dogpoint.cpp", "<box2d/box2d.h>",
       "triggers/dogpoint.cpp:2: includes box2d/box2d.h; the game uses the engine's headers"},
      {"analytics/CustomAnalytics.cpp", "<sqlite3.h>",
       "analytics/CustomAnalytics.cpp:2: includes sqlite3.h; the game"},
      {"progress/MoodManager.h", "<nlohmann/json.hpp>",
       "progress/MoodManager.h:2: includes nlohmann/json.hpp; the game"},
      {"missions/TypingText.cpp", "\"platform/frontend/headless/scenario.h\"",
       "missions/TypingText.cpp:2: includes the front end"},
      {"platform/anim/anim_verbs.cpp", "\"platform/frontend/headless/scenario.h\"",
       "platform/anim/anim_verbs.cpp:2: includes the front end"},
      {"platform/physics/physics.cpp", "\"platform/data/scene_file.h\"",
       "platform/physics/physics.cpp:2: includes platform/data/scene_file.h of module data, "
       "which physics does not link"},
      {"platform/core/component.cpp", "\"platform/engine/engine.h\"",
       "platform/core/component.cpp:2: includes platform/engine/engine.h of module engine, "
       "which core does not link"},
      {"platform/ui/text.cpp", "<sqlite3.h>",
       "platform/ui/text.cpp:2: includes sqlite3.h, but ui does not link SQLite::SQLite3"},
      {"platform/window/window.cpp", "<vector>",
       "platform/window/window.cpp:1: is in no module of the build"},
  };
  for (const Case& c : cases) {
    // A new tree for each case keeps the summary at one include and stops one case's file from
    // showing up in another's errors.
    testsupport::TempDir tree;
    tree.write(c.file, std::string("// a file\n#include ") + c.include + "\n");
    testsupport::ProcessResult r = checkTree(tree);
    EXPECT_NE(r.exitCode, 0) << c.file << " " << c.include;
    EXPECT_NE(r.err.find(c.expected), std::string::npos) << c.file << ":\n" << r.err;
    EXPECT_NE(r.err.find("1 include(s) break the layers"), std::string::npos) << r.err;
  }
}

// Game folders may include each other one way; a cycle, of two folders or more, is one line
// that names every include that makes it, reported once whichever folder it is entered from.
TEST(LayersTest, GameFoldersThatIncludeEachOtherInACycleFail) {
  // Here the include is a bare path, as the loop below adds the quotes.
  struct File {
    const char* name;
    const char* include;
  };
  struct Case {
    const char* what;
    std::vector<File> files;
    const char* expected;  // empty: the tree passes
  };
  // In the first case menus reaches progress and analytics, and progress reaches analytics, but
  // nothing leads back, so it passes. In the other two the message starts from the folder first in
  // the alphabet, whatever the order of the files: the third case lists triggers first, yet its
  // cycle is told from analytics.
  const Case cases[] = {
      {"one way",
       {{"menus/Pause.cpp", "progress/GameManager.h"},
        {"progress/GameManager.cpp", "analytics/Events.h"},
        {"menus/Level.cpp", "analytics/Events.h"}},
       ""},
      {"two folders",
       {{"menus/Pause.cpp", "missions/Mission.h"},
        {"missions/Mission.cpp", "menus/Pause.h"},
        {"missions/Other.cpp", "menus/Level.h"}},
       "menus/Pause.cpp:2: the game folders menus -> missions -> menus include each other in a "
       "cycle; menus -> missions: menus/Pause.cpp:2 includes missions/Mission.h; missions -> "
       "menus: missions/Mission.cpp:2 includes menus/Pause.h, missions/Other.cpp:2 includes "
       "menus/Level.h; make them run one way"},
      {"three folders",
       {{"triggers/Gate.cpp", "analytics/Events.h"},
        {"analytics/Events.cpp", "characters/Horse.h"},
        {"characters/Horse.cpp", "triggers/Gate.h"}},
       "analytics/Events.cpp:2: the game folders analytics -> characters -> triggers -> "
       "analytics include each other in a cycle; analytics -> characters: analytics/Events.cpp:2 "
       "includes characters/Horse.h; characters -> triggers: characters/Horse.cpp:2 includes "
       "triggers/Gate.h; triggers -> analytics: triggers/Gate.cpp:2 includes analytics/Events.h; "
       "make them run one way"},
  };
  for (const Case& c : cases) {
    testsupport::TempDir tree;
    for (const File& f : c.files)
      tree.write(f.name, std::string("// a file\n#include \"") + f.include + "\"\n");
    testsupport::ProcessResult r = checkTree(tree);
    // A tree without a cycle must exit with 0, so it skips the checks below, which expect a
    // failure.
    if (std::string(c.expected).empty()) {
      EXPECT_EQ(r.exitCode, 0) << c.what << ":\n" << r.err;
      continue;
    }
    EXPECT_NE(r.exitCode, 0) << c.what;
    EXPECT_NE(r.err.find(c.expected), std::string::npos) << c.what << ":\n" << r.err;
    // The summary counts a cycle once, however many includes form it: the two-folder case has
    // three and still gives 1.
    EXPECT_NE(r.err.find("1 include(s) break the layers"), std::string::npos) << r.err;
  }
}

}  // namespace
