// Mesh files with their materials, and the built-in shapes.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "platform/assets/mesh_data.h"
#include "platform/engine/engine.h"
#include "platform/render/draw_list.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/shapes.h"
#include "tests/support/run_binary.h"

namespace {

using engine::Vec3;
using testsupport::TempDir;

TEST(MeshFiles, FacesAreSplitIntoPartsByMaterial) {
  TempDir dir;
  auto obj = dir.write("cart.obj",
                       "mtllib cart.mtl\n"
                       "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
                       "usemtl Wood\n"
                       "f 1 2 3 4\n"
                       "usemtl Paint\n"
                       "usemtl Metal\n"  // a material that names no face is no part
                       "f 1 2 3\n");
  std::string error;
  auto mesh = engine::readMesh(obj, error);
  ASSERT_TRUE(mesh) << error;
  // No cart.mtl is written into the folder, so reading a mesh must record the library's name
  // without needing the library to exist.
  EXPECT_EQ(mesh->materialLibrary, "cart.mtl");
  ASSERT_EQ(mesh->parts.size(), 2u);
  EXPECT_EQ(mesh->parts[0].material, "Wood");
  EXPECT_EQ(mesh->parts[0].firstIndex, 0u);
  // The four-cornered face is cut into two triangles, which makes 6 indices. Metal's single
  // triangle follows directly, so its part starts at index 6 and holds 3.
  EXPECT_EQ(mesh->parts[0].indexCount, 6u);
  EXPECT_EQ(mesh->parts[1].material, "Metal");
  EXPECT_EQ(mesh->parts[1].firstIndex, 6u);
  EXPECT_EQ(mesh->parts[1].indexCount, 3u);
  EXPECT_TRUE(mesh->colors.empty());
}

TEST(MeshFiles, VertexColoursAreKeptOnlyWhenEveryVertexHasOne) {
  TempDir dir;
  std::string error;
  // The three numbers after each position are the vertex's red, green and blue.
  auto all = engine::readMesh(
      dir.write("all.obj", "v 0 0 0 1 0 0\nv 1 0 0 0 1 0\nv 0 1 0 0 0 1\nf 1 2 3\n"), error);
  ASSERT_TRUE(all) << error;
  EXPECT_EQ(all->colors, (std::vector<Vec3>{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
  // With no usemtl line the faces still form one part, under an empty material name, so code that
  // draws part by part needs no special case.
  ASSERT_EQ(all->parts.size(), 1u);
  EXPECT_EQ(all->parts[0].material, "");

  // Only the first vertex has a colour here. The file still loads, but that one colour is dropped,
  // so that colours never cover just some of the positions.
  auto some =
      engine::readMesh(dir.write("some.obj", "v 0 0 0 1 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"), error);
  ASSERT_TRUE(some) << error;
  EXPECT_TRUE(some->colors.empty());
}

TEST(MeshFiles, MistakesNameTheFileAndLine) {
  TempDir dir;
  struct Case {
    const char* text;
    const char* message;
  };
  // Lines count from 1, so the second mistake, after a good vertex line, is reported at 2. The
  // first vertex has five numbers, leaving two of the three a colour needs.
  const Case cases[] = {
      {"v 0 0 0 1 0\n", ":1: a vertex colour needs three numbers after the position"},
      {"v 0 0 0\nusemtl\n", ":2: usemtl needs a material name"},
      {"mtllib\n", ":1: mtllib needs a file name"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(engine::readMesh(dir.write("bad.obj", c.text), error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST(MaterialFiles, EachMaterialHasItsDiffuseColourOrWhite) {
  TempDir dir;
  std::string error;
  // Materials come back in file order as pairs of name and colour. Ns is skipped without an error,
  // and Bare, which has no Kd, gets white.
  auto materials = engine::readMaterialColors(
      dir.write("cart.mtl",
                "# made by a script\nnewmtl Wood\nKd 0.5 0.3 0.1\nNs 10\nnewmtl Bare\n"),
      error);
  ASSERT_TRUE(materials) << error;
  ASSERT_EQ(materials->size(), 2u);
  EXPECT_EQ((*materials)[0].first, "Wood");
  EXPECT_EQ((*materials)[0].second, (Vec3{0.5f, 0.3f, 0.1f}));
  EXPECT_EQ((*materials)[1].second, (Vec3{1, 1, 1}));

  struct Case {
    const char* text;
    const char* message;
  };
  // The last message has no line number, because the fault lies in the whole file and not in one
  // line of it.
  const Case bad[] = {
      {"Kd 1 1 1\n", ":1: Kd before the first newmtl"},
      {"newmtl A\nKd 1 x 1\n", ":2: Kd needs three numbers"},
      {"# nothing\n", "defines no material"},
  };
  for (const Case& c : bad) {
    EXPECT_FALSE(engine::readMaterialColors(dir.write("bad.mtl", c.text), error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  EXPECT_FALSE(engine::readMaterialColors(dir.path() / "none.mtl", error));
  EXPECT_NE(error.find("does not exist"), std::string::npos);
}

TEST(BuiltInShapes, EachFitsItsUnitBoxAndIsOnePart) {
  for (std::string_view name : engine::shapeNames()) {
    auto mesh = engine::builtInShape(name);
    ASSERT_TRUE(mesh) << name;
    ASSERT_FALSE(mesh->triangles.empty()) << name;
    EXPECT_EQ(mesh->triangles.size() % 3, 0u);
    // An index equal to the number of positions is already past the end, hence the strict
    // comparison.
    EXPECT_TRUE(std::all_of(mesh->triangles.begin(), mesh->triangles.end(), [&](unsigned i) {
      return i < mesh->positions.size();
    })) << name;
    // The capsule is twice as tall as the others: it reaches 1 above its origin, not 0.5.
    float tallest = name == "capsule" ? 1.0f : 0.5f;
    // Both corners start at the origin, so the measured box includes it even if no vertex lies
    // there.
    Vec3 lo{}, hi{};
    for (Vec3 p : mesh->positions) {
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    EXPECT_NEAR(hi.x, 0.5f, 1e-5) << name;
    EXPECT_NEAR(lo.z, -0.5f, 1e-5) << name;
    // The plane is flat, so its highest point is at y = 0.
    EXPECT_NEAR(hi.y, name == "plane" ? 0 : tallest, 1e-5) << name;
    ASSERT_EQ(mesh->parts.size(), 1u);
    EXPECT_EQ(mesh->parts[0].indexCount, mesh->triangles.size());
  }
  EXPECT_FALSE(engine::builtInShape("cub"));
}

TEST(BuiltInShapes, AnUnknownShapeIsOneErrorLineNamingTheObject) {
  engine::Engine eng;
  std::vector<std::string> errors;
  eng.log().addSink([&](engine::LogLevel level, std::string_view line) {
    // The line arrives as a view, so it is copied into a string that can be read after the sink
    // returns.
    if (level == engine::LogLevel::Error) errors.emplace_back(line);
  });
  auto scene = std::make_unique<engine::Scene>("Shapes");
  auto& good = scene->createObject({.name = "Good"}).addComponent<engine::MeshRenderer>();
  good.shape = "cylinder";
  auto& bad = scene->createObject({.name = "Bad"}).addComponent<engine::MeshRenderer>();
  bad.shape = "cub";
  eng.runScene(std::move(scene));
  // Running the scene checks both renderers, and the one with a known shape must add no line of
  // its own.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0],
            "/Bad#MeshRenderer field shape: unknown shape \"cub\" (shapes: cube, sphere, "
            "cylinder, capsule, plane, cone)");
}

TEST(BoundingSphere, HoldsEveryPoint) {
  std::vector<Vec3> points{{0, 0, 0}, {4, 0, 0}, {0, 2, 0}, {4, 2, 6}};
  engine::Sphere s = engine::boundingSphere(points);
  // All four points are equally far from (2, 1, 3): the square root of 4 + 1 + 9, about 3.74. They
  // may lie right on the surface, so the tolerance absorbs float rounding.
  for (Vec3 p : points)
    EXPECT_LE(engine::distance(p, s.center), s.radius + 1e-5f);
  // The expected centre is the middle of the box around the points, which spans 0 to 4, 0 to 2 and
  // 0 to 6.
  EXPECT_EQ(s.center, (Vec3{2, 1, 3}));
}

}  // namespace
