// The include check refuses what would break the layers: a game file reaching for what the
// engine is built on or for a front end, a subsystem including a front end, and a module
// including a module or library it does not link.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/run_binary.h"

namespace {

// Runs the include check as a CMake script over a made-up tree, but with the build's own layer
// list. CMake needs the -D definitions ahead of -P for the script to see them.
testsupport::ProcessResult checkTree(const testsupport::TempDir& tree) {
  return testsupport::runProgram(RC_CMAKE, {"-DROOT=" + tree.path().string(),
                                            "-DLAYERS=" RC_LAYERS_FILE, "-P", RC_LAYERS_CHECK});
}

// The counterpart of the refusals below: box2d is fine in physics though not in triggers, and app
// may include the front end where missions may not. A check that refused everything would fail
// here.
TEST(LayersTest, IncludesAlongTheLayersPass) {
  testsupport::TempDir tree;
  tree.write("platform/core/scene.h", "#include <vector>\n#include \"platform/core/math.h\"\n");
  tree.write("platform/physics/physics.cpp",
             "#include <box2d/box2d.h>\n#include \"platform/engine/engine.h\"\n"
             "#include \"platform/assets/mesh_cache.h\"\n");
  tree.write("platform/frontend/headless/verbs/anim_verbs.cpp",
             "#include \"platform/anim/animation.h\"\n");
  tree.write("triggers/dogpoint.cpp", "#include \"platform/physics/physics.h\"\n");
  tree.write("app/main.cpp", "#include \"platform/frontend/headless/scenario.h\"\n");
  testsupport::ProcessResult r = checkTree(tree);
  EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST(LayersTest, EachWrongIncludeIsOneLineNamingFileAndHeader) {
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
    // A new tree for each case keeps earlier files out, which the count of exactly one broken
    // include below relies on.
    testsupport::TempDir tree;
    tree.write(c.file, std::string("// a file\n#include ") + c.include + "\n");
    testsupport::ProcessResult r = checkTree(tree);
    // Only non-zero is asked for; the messages carry the detail.
    EXPECT_NE(r.exitCode, 0) << c.file << " " << c.include;
    EXPECT_NE(r.err.find(c.expected), std::string::npos) << c.file << ":\n" << r.err;
    EXPECT_NE(r.err.find("1 include(s) break the layers"), std::string::npos) << r.err;
  }
}

}  // namespace
