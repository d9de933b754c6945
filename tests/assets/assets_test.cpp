// The files under assets/: every mesh loads with the engine's reader, is wound outward, stands
// on the ground and names colours its material file defines; every moving part sits at its
// pivot; the horse coats recolour every part of the horse; every clip is a short, audible,
// mono 22050 Hz 16-bit PCM WAV, and the loops join without a click. The scenes name these
// files (--check-scenes proves they exist), so a file that passes here loads in the game.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/assets/mesh_data.h"
#include "platform/data/json_with_positions.h"
#include "tests/assets/model_words.h"

namespace {

namespace fs = std::filesystem;
using engine::Vec3;

const fs::path kAssets = fs::path(RC_SOURCE_DIR) / "assets";

std::vector<fs::path> filesEndingIn(const fs::path& folder, const std::string& extension) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file() && entry.path().extension() == extension)
      files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::string assetName(const fs::path& file) {
  return fs::relative(file, kAssets).string();
}

using asset_test::namesAfter;

struct Bounds {
  Vec3 low{INFINITY, INFINITY, INFINITY};
  Vec3 high{-INFINITY, -INFINITY, -INFINITY};
  void add(Vec3 p) {
    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
  }
};

Bounds boundsOf(const engine::MeshData& mesh, Vec3 offset = {}) {
  Bounds b;
  for (Vec3 p : mesh.positions)
    b.add(p + offset);
  return b;
}

// Volume enclosed by the triangles, by the divergence theorem: positive when each triangle's
// (b - a) x (c - a) points out of the solid, negative when the faces are turned inside out.
double signedVolume(const engine::MeshData& mesh) {
  double volume = 0;
  for (size_t i = 0; i + 2 < mesh.triangles.size(); i += 3) {
    Vec3 a = mesh.positions[mesh.triangles[i]];
    Vec3 b = mesh.positions[mesh.triangles[i + 1]];
    Vec3 c = mesh.positions[mesh.triangles[i + 2]];
    volume += (double(a.x) * (double(b.y) * c.z - double(b.z) * c.y) -
               double(a.y) * (double(b.x) * c.z - double(b.z) * c.x) +
               double(a.z) * (double(b.x) * c.y - double(b.y) * c.x)) /
              6.0;
  }
  return volume;
}

engine::MeshData load(const fs::path& file) {
  std::string error;
  std::optional<engine::MeshData> mesh = engine::readMesh(file, error);
  EXPECT_TRUE(mesh) << error;
  return mesh.value_or(engine::MeshData{});
}

// The rigs file: model -> piece -> {"file", "pivot", "still"}.
struct Rigs {
  engine::json::Document doc;
  const engine::json::Value& all() const { return doc.root(); }
};

std::unique_ptr<Rigs> rigs() {
  std::ifstream in(kAssets / "models/rigs.json");
  std::stringstream text;
  text << in.rdbuf();
  auto r = std::make_unique<Rigs>();
  engine::json::ParseError error;
  EXPECT_TRUE(engine::json::parse(text.str(), r->doc, error)) << engine::json::describe(error);
  return r;
}

std::string textOf(const engine::json::Value& object, const char* key) {
  const engine::json::Value* v = object.find(key);
  return v && v->type == engine::json::Type::String ? std::string(v->text) : "";
}

// Part files are placed by their pivot; every other model stands on the ground by itself.
std::set<fs::path> partFiles() {
  std::set<fs::path> parts;
  const auto r = rigs();
  for (const engine::json::Member& model : r->all().members)
    for (const engine::json::Member& part : model.value.members)
      parts.insert(kAssets / textOf(part.value, "file"));
  return parts;
}

TEST(Assets, EveryMeshLoadsWoundOutwardInColoursItsMaterialFileDefines) {
  std::vector<fs::path> meshes = filesEndingIn(kAssets, ".obj");
  ASSERT_FALSE(meshes.empty()) << "no meshes under " << kAssets;
  std::set<fs::path> parts = partFiles();
  for (const fs::path& file : meshes) {
    SCOPED_TRACE(assetName(file));
    engine::MeshData mesh = load(file);
    EXPECT_FALSE(mesh.triangles.empty());
    EXPECT_GE(signedVolume(mesh), -1e-6) << "faces wound inward";

    // A mesh without materials (the basic shapes) takes its colour from the renderer.
    std::vector<std::string> used = namesAfter(file, "usemtl");
    std::vector<std::string> libraries = namesAfter(file, "mtllib");
    if (!used.empty()) {
      ASSERT_EQ(libraries.size(), 1u) << "one material file a mesh";
      fs::path library = file.parent_path() / libraries[0];
      ASSERT_TRUE(fs::is_regular_file(library)) << library << " is missing";
      std::vector<std::string> defined = namesAfter(library, "newmtl");
      for (const std::string& name : used)
        EXPECT_NE(std::find(defined.begin(), defined.end(), name), defined.end())
            << "material " << name << " is not in " << assetName(library);
    }

    // The basic shapes are centred on their origin, so that a scale sizes them evenly.
    bool centred = file.parent_path().filename() == "shapes";
    if (!parts.count(file) && !centred) {
      // Painted markings sit a few centimetres up, over the road surface.
      float lowest = boundsOf(mesh).low.y;
      EXPECT_GE(lowest, -1e-4f) << "sinks into the ground";
      EXPECT_LE(lowest, 0.05f) << "floats above the ground";
    }
  }
}

// Positions on the 0.1 mm grid that the mesh files are written on.
using GridPoint = std::array<long long, 3>;
GridPoint onGrid(Vec3 p) {
  return {std::llround(p.x * 1e4), std::llround(p.y * 1e4), std::llround(p.z * 1e4)};
}

// How a moving part must sit around its pivot so that turning its object moves it right:
// a wheel turns about its axle, a leg swings from its hip, a door or gate turns about its
// hinge at one side, a ramp folds down from its bottom edge.
enum class Hold { Axle, Hip, SideHinge, BottomHinge };

Hold holdOf(const std::string& piece) {
  if (piece.starts_with("wheel_")) return Hold::Axle;
  if (piece.starts_with("leg_")) return Hold::Hip;
  if (piece == "ramp") return Hold::BottomHinge;
  return Hold::SideHinge;
}

TEST(Assets, EveryMovingPartSitsAtItsPivotAndTheyMakeTheWholeModel) {
  const float near = 0.02f;
  const auto r = rigs();
  ASSERT_FALSE(r->all().members.empty());
  for (const engine::json::Member& m : r->all().members) {
    const std::string model(m.key);
    const engine::json::Value& pieces = m.value;
    SCOPED_TRACE(model);
    engine::MeshData whole = load(kAssets / "models" / (model + ".obj"));
    std::vector<GridPoint> assembled;
    ASSERT_TRUE(pieces.find("body"));
    for (const engine::json::Member& pm : pieces.members) {
      const std::string piece(pm.key);
      const engine::json::Value& part = pm.value;
      SCOPED_TRACE(piece);
      const engine::json::Value* p = part.find("pivot");
      ASSERT_TRUE(p && p->type == engine::json::Type::Array);
      ASSERT_EQ(p->items.size(), 3u);
      Vec3 pivot{static_cast<float>(p->items[0].number), static_cast<float>(p->items[1].number),
                 static_cast<float>(p->items[2].number)};
      engine::MeshData mesh = load(kAssets / textOf(part, "file"));
      for (Vec3 v : mesh.positions)
        assembled.push_back(onGrid(v + pivot));
      // The body and any other part that does not move sit at the model's origin.
      if (const engine::json::Value* still = part.find("still"); still && still->boolean) {
        EXPECT_EQ(pivot, (Vec3{0, 0, 0})) << "a still part is placed away from the model";
        continue;
      }
      EXPECT_NE(piece, "body") << "the body is the part that does not move";
      Bounds own = boundsOf(mesh);
      switch (holdOf(piece)) {
        case Hold::Axle:
          EXPECT_NEAR(own.low.y + own.high.y, 0, near) << "axle off the wheel's centre";
          EXPECT_NEAR(own.low.z + own.high.z, 0, near) << "axle off the wheel's centre";
          EXPECT_NEAR(pivot.y + own.low.y, 0, near) << "the wheel does not touch the ground";
          break;
        case Hold::Hip:
          EXPECT_NEAR(own.high.y, 0, near) << "the leg does not hang from its hip";
          EXPECT_NEAR(pivot.y + own.low.y, 0, near) << "the leg does not reach the ground";
          break;
        case Hold::SideHinge:
          EXPECT_TRUE(std::abs(own.low.x) < near || std::abs(own.high.x) < near)
              << "the hinge is not at a side (x from " << own.low.x << " to " << own.high.x << ")";
          break;
        case Hold::BottomHinge:
          EXPECT_NEAR(own.low.y, 0, near) << "the hinge is not at the bottom edge";
          break;
      }
    }
    // Each part put back at its pivot must land exactly on the whole model, corner for corner.
    std::vector<GridPoint> expected;
    for (Vec3 v : whole.positions)
      expected.push_back(onGrid(v));
    std::sort(assembled.begin(), assembled.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(assembled == expected) << "the parts at their pivots do not make the whole model";
  }
}

TEST(Assets, EachHorseCoatRecoloursEveryMaterialOfTheHorse) {
  std::vector<std::string> horse = namesAfter(kAssets / "models/horse.mtl", "newmtl");
  std::sort(horse.begin(), horse.end());
  ASSERT_FALSE(horse.empty());
  for (const char* coat :
       {"horse_coat1", "horse_coat2", "horse_coat3", "horse_coat4", "horse_coat5"}) {
    SCOPED_TRACE(coat);
    fs::path file = kAssets / "materials" / (std::string(coat) + ".mtl");
    ASSERT_TRUE(fs::is_regular_file(file));
    std::vector<std::string> names = namesAfter(file, "newmtl");
    // The renderer that colours a whole mesh by one material takes the first: the coat.
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names[0], "horse_coat");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, horse);
  }
}

struct Wav {
  uint16_t format = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  std::vector<int16_t> samples;
};

std::optional<Wav> readWav(const fs::path& file, std::string& why) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto u16 = [&](size_t at) { return uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8); };
  auto u32 = [&](size_t at) { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; };
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") || bytes.compare(8, 4, "WAVE")) {
    why = "not a RIFF/WAVE file";
    return std::nullopt;
  }
  if (u32(4) != bytes.size() - 8) {
    why = "RIFF size does not match the file's";
    return std::nullopt;
  }
  Wav wav;
  bool haveFormat = false;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    std::string id = bytes.substr(at, 4);
    uint32_t size = u32(at + 4);
    size_t body = at + 8;
    if (body + size > bytes.size()) {
      why = "chunk \"" + id + "\" runs past the end";
      return std::nullopt;
    }
    if (id == "fmt " && size >= 16) {
      wav.format = u16(body);
      wav.channels = u16(body + 2);
      wav.rate = u32(body + 4);
      wav.bits = u16(body + 14);
      haveFormat = true;
    } else if (id == "data") {
      if (!haveFormat) break;
      for (size_t i = body; i + 1 < body + size; i += 2)
        wav.samples.push_back(int16_t(u16(i)));
      return wav;
    }
    at = body + size + (size & 1);
  }
  why = "no format chunk before the samples";
  return std::nullopt;
}

TEST(Assets, EveryClipIsAShortAudibleMonoPcmWav) {
  std::vector<fs::path> clips = filesEndingIn(kAssets, ".wav");
  ASSERT_FALSE(clips.empty()) << "no clips under " << kAssets;
  for (const fs::path& file : clips) {
    SCOPED_TRACE(assetName(file));
    std::string why;
    std::optional<Wav> wav = readWav(file, why);
    ASSERT_TRUE(wav) << why;
    EXPECT_EQ(wav->format, 1) << "not PCM";
    EXPECT_EQ(wav->channels, 1);
    EXPECT_EQ(wav->rate, 22050u);
    EXPECT_EQ(wav->bits, 16);
    double seconds = double(wav->samples.size()) / 22050;
    EXPECT_GT(seconds, 0.01);
    EXPECT_LE(seconds, 3.0) << "clips are short; a long one belongs in a loop";
    int peak = 0;
    for (int16_t s : wav->samples)
      peak = std::max(peak, std::abs(int(s)));
    EXPECT_GT(peak, 32768 / 10) << "too quiet to hear (peak " << peak << ")";
  }
}

// A looping clip jumps from its last sample back to its first: that step must be no larger
// than the steps inside the clip, or every pass clicks.
TEST(Assets, LoopingClipsJoinWithoutAClick) {
  for (const char* name : {"engine_loop", "footsteps_hooves", "footsteps_paws"}) {
    SCOPED_TRACE(name);
    std::string why;
    std::optional<Wav> wav = readWav(kAssets / "audio" / (std::string(name) + ".wav"), why);
    ASSERT_TRUE(wav) << why;
    ASSERT_GT(wav->samples.size(), 2u);
    int largestStep = 0;
    for (size_t i = 1; i < wav->samples.size(); ++i)
      largestStep = std::max(largestStep, std::abs(wav->samples[i] - wav->samples[i - 1]));
    int seam = std::abs(wav->samples.front() - wav->samples.back());
    EXPECT_LE(seam, largestStep) << "the loop's seam jumps by " << seam;
  }
}

}  // namespace
