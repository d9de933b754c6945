// The 3D view's frame as the engine works it out: what the camera sees, culled and batched.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/engine/engine.h"
#include "platform/render/camera.h"
#include "platform/render/draw_list.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_settings.h"

namespace {

using engine::GameObject;
using engine::MeshRenderer;
using engine::Vec3;

// Every mesh is a unit ball around its origin.
std::optional<engine::Sphere> unitBounds(const std::string& key) {
  if (key == "missing.obj") return std::nullopt;
  return engine::Sphere{{0, 0, 0}, 1};
}

class DrawListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene = std::make_unique<engine::Scene>("View");
    GameObject& eye = scene->createObject({.name = "Camera", .position = {0, 0, -10}});
    camera = &eye.addComponent<engine::Camera>();
    camera->fieldOfView = 60;
    camera->farClip = 100;
  }
  MeshRenderer& renderer(Vec3 at, std::string shape, std::string material = "") {
    GameObject& o = scene->createObject({.name = "Thing", .position = at});
    auto& r = o.addComponent<MeshRenderer>();
    r.shape = std::move(shape);
    r.material.path = std::move(material);
    return r;
  }
  std::optional<engine::DrawList> build() {
    if (scene) eng.runScene(std::move(scene));
    return engine::buildDrawList(eng.scene(), 16.0f / 9, unitBounds);
  }

  engine::Engine eng;
  std::unique_ptr<engine::Scene> scene;
  engine::Camera* camera = nullptr;
};

TEST_F(DrawListTest, OneBatchPerMeshAndMaterialInKeyOrder) {
  renderer({0, 0, 0}, "cube");
  renderer({2, 0, 0}, "cube");
  renderer({-2, 0, 0}, "cube", "materials/red.mtl");
  renderer({0, 2, 0}, "sphere").color = {1, 0, 0};
  auto list = build();
  ASSERT_TRUE(list);
  ASSERT_EQ(list->batches.size(), 3u);
  EXPECT_EQ(list->batches[0].mesh, "#cube");
  EXPECT_EQ(list->batches[0].material, "");
  EXPECT_EQ(list->batches[0].instances.size(), 2u);
  EXPECT_EQ(list->batches[1].material, "materials/red.mtl");
  EXPECT_EQ(list->batches[2].mesh, "#sphere");
  EXPECT_EQ(list->batches[2].instances[0].tint, (Vec3{1, 0, 0}));
  EXPECT_EQ(list->culled, 0);
}

TEST_F(DrawListTest, WhatTheCameraCannotSeeIsCulled) {
  struct Case {
    const char* where;
    Vec3 at;
    bool seen;
  };
  // The camera stands at z = -10 looking along +Z with a 60 degree view, 100 units deep.
  const Case cases[] = {
      {"straight ahead", {0, 0, 0}, true},
      {"behind", {0, 0, -20}, false},
      {"far to the side", {50, 0, 0}, false},
      {"just off the edge, its bounds reaching in", {10.5f, 0, 0}, true},
      {"past the far clip", {0, 0, 95}, false},
  };
  for (const Case& c : cases)
    renderer(c.at, "cube").size = {1, 1, 1};
  auto list = build();
  ASSERT_TRUE(list);
  int expectedSeen = 0;
  for (const Case& c : cases)
    expectedSeen += c.seen ? 1 : 0;
  ASSERT_EQ(list->batches.size(), 1u);
  EXPECT_EQ(static_cast<int>(list->batches[0].instances.size()), expectedSeen);
  EXPECT_EQ(list->culled, static_cast<int>(std::size(cases)) - expectedSeen);
  for (const auto& instance : list->batches[0].instances) {
    Vec3 at{instance.model.at(0, 3), instance.model.at(1, 3), instance.model.at(2, 3)};
    const Case* which = nullptr;
    for (const Case& c : cases)
      if (c.at == at) which = &c;
    ASSERT_NE(which, nullptr);
    EXPECT_TRUE(which->seen) << which->where;
  }
}

TEST_F(DrawListTest, WhatLiesWhollyInTheFogIsCulled) {
  auto& look = scene->createObject({.name = "Look"}).addComponent<engine::RenderSettings>();
  look.fogStart = 10;
  look.fogEnd = 40;
  renderer({0, 0, 25}, "cube");     // 35 from the camera: in the fog, still seen
  renderer({0, 0, 30.5f}, "cube");  // its near side just inside the fog's end
  renderer({0, 0, 32}, "cube");     // 42 away, a unit ball: wholly beyond
  auto list = build();
  ASSERT_TRUE(list);
  ASSERT_EQ(list->batches.size(), 1u);
  EXPECT_EQ(list->batches[0].instances.size(), 2u);
  EXPECT_EQ(list->culled, 1);
}

TEST_F(DrawListTest, ScaleGrowsTheBoundsThatCullingUses) {
  // A long road beside the view: its middle is out of sight, its length reaches in.
  renderer({30, 0, 20}, "cube").size = {80, 1, 1};
  auto list = build();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->culled, 0);
}

TEST_F(DrawListTest, HiddenDisabledEmptyAndUnloadableRenderersAreLeftOut) {
  renderer({0, 0, 0}, "cube").gameObject().setActive(false);
  renderer({0, 0, 0}, "cube").setEnabled(false);
  renderer({0, 0, 0}, "");
  renderer({0, 0, 0}, "").mesh.path = "missing.obj";
  auto list = build();
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->batches.empty());
}

TEST_F(DrawListTest, NoCameraOnMeansNoView) {
  camera->gameObject().setActive(false);
  renderer({0, 0, 0}, "cube");
  EXPECT_FALSE(build());
}

TEST_F(DrawListTest, TheSceneSetsItsLookOrGetsTheDefaults) {
  auto defaults = build();
  ASSERT_TRUE(defaults);
  EXPECT_TRUE(defaults->look.groundPlane);

  scene = std::make_unique<engine::Scene>("Foggy");
  scene->createObject({.name = "Camera"}).addComponent<engine::Camera>();
  auto& look = scene->createObject({.name = "Look"}).addComponent<engine::RenderSettings>();
  look.fogEnd = 40;
  look.groundPlane = false;
  auto foggy = build();
  ASSERT_TRUE(foggy);
  EXPECT_EQ(foggy->look.fogEnd, 40);
  EXPECT_FALSE(foggy->look.groundPlane);
}

TEST(ViewMatrices, APointAheadOfTheCameraLandsInTheMiddleOfTheScreen) {
  // Camera at (0, 2, -5) turned 90 degrees to the right: it looks along +X.
  engine::Quat turned = engine::Quat::fromYaw(90);
  engine::Mat4 vp =
      engine::Mat4::perspective(60, 1, 0.3f, 100) * engine::Mat4::view({0, 2, -5}, turned);
  Vec3 ahead = vp.transformPoint({10, 2, -5});
  EXPECT_NEAR(ahead.x, 0, 1e-5);
  EXPECT_NEAR(ahead.y, 0, 1e-5);
  EXPECT_GT(ahead.z, -1);
  EXPECT_LT(ahead.z, 1);
  // To the camera's right (world -Z when facing +X) is to the screen's right.
  EXPECT_GT(vp.transformPoint({10, 2, -8}).x, 0);
  // Above is up.
  EXPECT_GT(vp.transformPoint({10, 4, -5}).y, 0);
}

}  // namespace
