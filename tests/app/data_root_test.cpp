// The installed game's data folder, found from the program's own place: PREFIX/games/PROGRAM
// reads PREFIX/share/games/ranch-courier, whatever PREFIX is.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "app/data_root.h"
#include "tests/support/run_binary.h"

namespace {

namespace fs = std::filesystem;

// Parent folders come first, since an ofstream opened in a missing folder fails without throwing;
// the temporary stream closes, and so flushes, when its statement ends.
void touch(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "{}";
}

TEST(InstalledDataRoot, IsFoundBesideTheProgramUnderAnyPrefix) {
  testsupport::TempDir prefix;
  const fs::path program = prefix.path() / "opt" / "rc" / "games" / "ranch-courier";
  touch(program);
  EXPECT_EQ(app::installedDataRoot(program), std::nullopt) << "no data installed yet";

  const fs::path data = prefix.path() / "opt" / "rc" / "share" / "games" / "ranch-courier";
  // The scenes folder alone must not count: the answer stays empty until build.json is written
  // into it below.
  fs::create_directories(data / "scenes");
  EXPECT_EQ(app::installedDataRoot(program), std::nullopt) << "a data folder without a build list";

  touch(data / "scenes" / "build.json");
  std::optional<fs::path> found = app::installedDataRoot(program);
  ASSERT_TRUE(found);
  // Both sides are made canonical, so a symlinked temporary folder or a `..` in the answer does
  // not fail the test.
  EXPECT_EQ(fs::canonical(*found), fs::canonical(data));
}

TEST(InstalledDataRoot, TheRunningProgramIsKnown) {
  std::optional<fs::path> self = app::runningProgram();
  ASSERT_TRUE(self);
  EXPECT_TRUE(fs::is_regular_file(*self)) << *self;
}

}  // namespace
