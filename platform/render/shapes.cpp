#include "platform/render/shapes.h"

#include <array>
#include <cmath>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979323846f;
// Enough sides to look round at the sizes the game shows, few enough to stay low-poly.
constexpr int kSides = 16;
constexpr int kRings = 8;

void quad(MeshData& m, unsigned a, unsigned b, unsigned c, unsigned d) {
  m.triangles.insert(m.triangles.end(), {a, b, c, a, c, d});
}

MeshData cube() {
  MeshData m;
  for (int i = 0; i < 8; ++i)
    m.positions.push_back({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
  quad(m, 0, 2, 3, 1);  // -z
  quad(m, 4, 5, 7, 6);  // +z
  quad(m, 0, 1, 5, 4);  // -y
  quad(m, 2, 6, 7, 3);  // +y
  quad(m, 0, 4, 6, 2);  // -x
  quad(m, 1, 3, 7, 5);  // +x
  return m;
}

MeshData plane() {
  MeshData m;
  m.positions = {{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}};
  quad(m, 0, 3, 2, 1);
  return m;
}

/// A solid of revolution about y: `profile` gives (radius, height) from bottom to top; ends of
/// radius 0 close the shape at a point, others are capped with a flat disc.
MeshData revolve(std::span<const std::array<float, 2>> profile) {
  MeshData m;
  const auto rings = static_cast<unsigned>(profile.size());
  for (const auto& [radius, y] : profile)
    for (int s = 0; s < kSides; ++s) {
      float a = 2 * kPi * static_cast<float>(s) / kSides;
      m.positions.push_back({radius * std::cos(a), y, radius * std::sin(a)});
    }
  auto at = [](unsigned ring, int side) {
    return ring * kSides + static_cast<unsigned>(side % kSides);
  };
  for (unsigned r = 0; r + 1 < rings; ++r)
    for (int s = 0; s < kSides; ++s)
      quad(m, at(r, s), at(r + 1, s), at(r + 1, s + 1), at(r, s + 1));
  auto cap = [&](unsigned ring, float y) {
    if (profile[ring][0] == 0) return;
    auto centre = static_cast<unsigned>(m.positions.size());
    m.positions.push_back({0, y, 0});
    for (int s = 0; s < kSides; ++s)
      m.triangles.insert(m.triangles.end(), {centre, at(ring, s + 1), at(ring, s)});
  };
  cap(0, profile.front()[1]);
  cap(rings - 1, profile.back()[1]);
  return m;
}

/// A ball of `radius`; with `straight` > 0 its halves are pulled apart by that much and
/// joined by a straight wall (a capsule).
MeshData ball(float radius, float straight) {
  std::vector<std::array<float, 2>> profile;
  for (int r = 0; r <= kRings; ++r) {
    float a = -kPi / 2 + kPi * static_cast<float>(r) / kRings;
    float ringRadius = r == 0 || r == kRings ? 0 : radius * std::cos(a);
    float y = radius * std::sin(a);
    if (2 * r == kRings) {
      profile.push_back({ringRadius, -straight / 2});
      if (straight > 0) profile.push_back({ringRadius, straight / 2});
    } else {
      profile.push_back({ringRadius, y + (2 * r < kRings ? -straight / 2 : straight / 2)});
    }
  }
  return revolve(profile);
}

}  // namespace

std::span<const std::string_view> shapeNames() {
  static constexpr std::string_view kNames[] = {"cube",    "sphere", "cylinder",
                                                "capsule", "plane",  "cone"};
  return kNames;
}

std::optional<MeshData> builtInShape(std::string_view name) {
  MeshData m;
  if (name == "cube") {
    m = cube();
  } else if (name == "plane") {
    m = plane();
  } else if (name == "sphere") {
    m = ball(0.5f, 0);
  } else if (name == "capsule") {
    m = ball(0.5f, 1);
  } else if (name == "cylinder") {
    const std::array<float, 2> profile[] = {{0.5f, -0.5f}, {0.5f, 0.5f}};
    m = revolve(profile);
  } else if (name == "cone") {
    const std::array<float, 2> profile[] = {{0.5f, -0.5f}, {0, 0.5f}};
    m = revolve(profile);
  } else {
    return std::nullopt;
  }
  m.parts = {{"", 0, m.triangles.size()}};
  return m;
}

}  // namespace engine
