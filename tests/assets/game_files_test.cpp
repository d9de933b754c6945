// Files that game data names must be files of the game: a regular file, not too large for its
// kind, inside assets/ even through links. Anything else is one line naming the file and the
// reason, and the reader's usual fallback; nothing blocks on a FIFO or reads a device forever.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/assets/asset_file.h"
#include "platform/assets/mesh_cache.h"
#include "platform/data/data_files.h"
#include "tests/support/run_binary.h"

namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// One kind of file that is no file of the game, made at `at`; `outside` is a folder beside
// assets/ holding `goodText`, which the reader would take if it got there.
struct NotAFile {
  std::string name;
  std::function<void(const fs::path& at, const fs::path& outside, const std::string& goodText,
                     uintmax_t limit)>
      make;
  std::string reason;
};

const std::vector<NotAFile>& notFiles() {
  static const std::vector<NotAFile> cases = {
      {"a link to a file outside assets/",
       [](const fs::path& at, const fs::path& outside, const std::string& good, uintmax_t) {
         writeFile(outside / "stolen", good);
         fs::create_symlink(outside / "stolen", at);
       },
       "leads outside assets/"},
      {"a link to /dev/zero",
       [](const fs::path& at, const fs::path&, const std::string&, uintmax_t) {
         fs::create_symlink("/dev/zero", at);
       },
       "leads outside assets/"},
      {"a FIFO",
       [](const fs::path& at, const fs::path&, const std::string&, uintmax_t) {
         ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
       },
       "is not a regular file (a FIFO)"},
      {"a folder",
       [](const fs::path& at, const fs::path&, const std::string& good, uintmax_t) {
         writeFile(at / "inside", good);
       },
       "is not a regular file (a folder)"},
      {"a file larger than its kind may be",
       [](const fs::path& at, const fs::path&, const std::string& good, uintmax_t limit) {
         writeFile(at, good);
         fs::resize_file(at, limit + 1);  // sparse: no disk is spent
       },
       "is too large for"},
  };
  return cases;
}

// What reads the file, and whether it fell back as that reader does on a missing file.
struct Reader {
  std::string name;
  std::string goodText;
  uintmax_t limit;
  // Reads assets/bad.* of `root` the way the game does; true when it fell back.
  std::function<bool(const fs::path& root, std::string& error)> readFellBack;
};

const std::vector<Reader>& readers() {
  static const std::vector<Reader> list = {
      {"an OBJ's mtllib", "newmtl Red\nKd 1 0 0\n", engine::kMaterialFile.maxBytes,
       [](const fs::path& root, std::string& error) {
         writeFile(root / "assets" / "m.obj", "mtllib bad.mtl\nv 0 0 0\nv 1 0 0\nv 0 0 1\n");
         // The fallback: no colours, so every part is drawn white.
         return engine::readPartColors(root, "m.obj", "bad.mtl", error).empty();
       }},
      {"a scene's material", "newmtl Red\nKd 1 0 0\n", engine::kMaterialFile.maxBytes,
       [](const fs::path& root, std::string& error) {
         return !engine::readMaterialAsset(root, "bad.mtl", error);
       }},
      {"a scene's mesh", "v 0 0 0\nv 1 0 0\nv 0 0 1\nf 1 2 3\n", engine::kMeshFile.maxBytes,
       [](const fs::path& root, std::string& error) {
         return !engine::readMeshAsset(root, "bad.obj", error);
       }},
  };
  return list;
}

TEST(GameFiles, WhatIsNoFileOfTheGameIsOneLineAndTheReadersFallback) {
  for (const Reader& reader : readers())
    for (const NotAFile& bad : notFiles()) {
      SCOPED_TRACE(reader.name + ", " + bad.name);
      testsupport::TempDir dir;
      const fs::path root = dir.path() / "game";
      fs::create_directories(root / "assets");
      const std::string badName = reader.name == "a scene's mesh" ? "bad.obj" : "bad.mtl";
      bad.make(root / "assets" / badName, dir.path() / "outside", reader.goodText, reader.limit);
      std::string error;
      EXPECT_TRUE(reader.readFellBack(root, error));
      EXPECT_EQ(error.find('\n'), std::string::npos) << error;
      EXPECT_NE(error.find(badName), std::string::npos) << error;
      EXPECT_NE(error.find(bad.reason), std::string::npos) << error;
    }
}

TEST(GameFiles, LinksInsideTheFolderAndOrdinaryFilesAreRead) {
  testsupport::TempDir dir;
  const fs::path assets = dir.path() / "assets";
  writeFile(assets / "real" / "red.mtl", "newmtl Red\nKd 1 0 0\n");
  fs::create_symlink("real/red.mtl", assets / "link.mtl");
  std::string error;
  auto viaLink = engine::readMaterialAsset(dir.path(), "link.mtl", error);
  ASSERT_TRUE(viaLink) << error;
  EXPECT_EQ(viaLink->x, 1.0f);
  std::string text, why;
  EXPECT_TRUE(
      engine::readGameFile(assets / "real" / "red.mtl", assets, engine::kMaterialFile, text, why))
      << why;
  EXPECT_EQ(text, "newmtl Red\nKd 1 0 0\n");
}

TEST(GameFiles, ScenesAndPrefabsAreRegularFilesInsideTheirFolder) {
  struct Case {
    std::string name;
    std::function<void(const fs::path& at, const fs::path& outside)> make;
    std::string why;
  };
  const std::vector<Case> cases = {
      {"a link outside the scenes' folder",
       [](const fs::path& at, const fs::path& outside) {
         writeFile(outside / "Level.json", "{}");
         fs::create_symlink(outside / "Level.json", at);
       },
       "leads outside scenes/ (through a link)"},
      {"a FIFO", [](const fs::path& at, const fs::path&) { ::mkfifo(at.c_str(), 0600); },
       "is not a regular file (a FIFO)"},
      {"/dev/zero through a link",
       [](const fs::path& at, const fs::path&) { fs::create_symlink("/dev/zero", at); },
       "leads outside scenes/ (through a link)"},
      {"too large",
       [](const fs::path& at, const fs::path&) {
         writeFile(at, "{}");
         fs::resize_file(at, engine::kSceneFile.maxBytes + 1);
       },
       "is too large for a scene file (67108865 bytes, at most 67108864)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir dir;
    fs::create_directories(dir.path() / "scenes");
    const fs::path file = dir.path() / "scenes" / "Level.json";
    c.make(file, dir.path() / "outside");
    std::string text, why;
    EXPECT_FALSE(engine::readDataFile(file, text, why, dir.path() / "scenes"));
    EXPECT_EQ(why, c.why);
  }
}

}  // namespace
