// Mesh files are read once per engine and shared; failures and escaping paths are reported
// the same way every time they are asked for.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/assets/mesh_cache.h"
#include "platform/engine/engine.h"

namespace {

namespace fs = std::filesystem;

// Gives each test an empty game folder on disk and an engine whose root points at it. The tests
// write meshes there and ask the engine's own cache for them by paths relative to assets/.
class MeshCacheTest : public ::testing::Test {
 protected:
  // A folder of each test's own: ctest runs the tests side by side.
  MeshCacheTest()
      : root_(fs::temp_directory_path() /
              (std::string("rc_mesh_cache_") +
               ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    // A run that was cut short may have left its folder behind, and an old tri.obj in it could
    // hide a failure.
    fs::remove_all(root_);
    fs::create_directories(root_ / "assets" / "meshes");
    engine_.environment().root = root_;
  }
  ~MeshCacheTest() override { fs::remove_all(root_); }

  void writeTriangle(const fs::path& root, float size) {
    fs::create_directories(root / "assets" / "meshes");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // cache reads it. OBJ faces count vertices from 1, and `size` is the x of the second vertex.
    std::ofstream(root / "assets" / "meshes" / "tri.obj")
        << "v 0 0 0\nv " << size << " 0 0\nv 0 0 " << size << "\nf 1 2 3\n";
  }

  fs::path root_;
  engine::Engine engine_;
  // Members are built in this order, and the reference is taken from engine_, so it must stay
  // declared after it.
  engine::MeshCache& cache_ = engine_.system<engine::MeshCache>();
};

TEST_F(MeshCacheTest, AFileIsReadOnceAndSharedByEveryone) {
  writeTriangle(root_, 2);
  std::string error;
  const engine::MeshData* first = cache_.find("meshes/tri.obj", error);
  ASSERT_NE(first, nullptr) << error;
  EXPECT_EQ(first->positions.size(), 3u);
  fs::remove(root_ / "assets" / "meshes" / "tri.obj");  // a second read would fail now
  // The same pointer, not just equal contents, shows that the mesh is shared.
  EXPECT_EQ(cache_.find("meshes/tri.obj", error), first);
  EXPECT_EQ(&engine_.system<engine::MeshCache>(), &cache_);
}

TEST_F(MeshCacheTest, AnotherGameFolderIsReadAfresh) {
  writeTriangle(root_, 2);
  // Lies inside root_, so the destructor removes it too.
  fs::path other = root_ / "other";
  writeTriangle(other, 5);
  std::string error;
  ASSERT_NE(cache_.find("meshes/tri.obj", error), nullptr) << error;
  engine_.environment().root = other;
  const engine::MeshData* mesh = cache_.find("meshes/tri.obj", error);
  ASSERT_NE(mesh, nullptr) << error;
  // Index 1 is the vertex that carries the size: 5 comes from the new folder, while 2 would be the
  // mesh kept from the old one.
  EXPECT_EQ(mesh->positions[1].x, 5);
}

TEST_F(MeshCacheTest, FailuresGiveTheirReasonEveryTime) {
  struct Case {
    const char* path;
    const char* reason;
  };
  // The second path leads back to the triangle written below, which exists, so it is refused for
  // its form and not for a missing file.
  const Case cases[] = {
      {"meshes/none.obj", "none.obj"},
      {"../assets/meshes/tri.obj", "inside assets/"},
      {"/etc/passwd", "inside assets/"},
  };
  writeTriangle(root_, 2);
  for (const Case& c : cases) {
    for (int ask = 0; ask < 2; ++ask) {
      // A fresh string on each pass, so the second answer has to supply the reason again.
      std::string error;
      EXPECT_EQ(cache_.find(c.path, error), nullptr) << c.path;
      EXPECT_NE(error.find(c.reason), std::string::npos) << c.path << ": " << error;
    }
  }
}

}  // namespace
