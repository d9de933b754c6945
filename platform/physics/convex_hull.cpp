// A mesh collider's outline comes from every vertex of its mesh, so the weld must stay near
// linear: a million-vertex mesh is welded while the first frame waits. Points are binned on a
// grid of cells a little wider than `weld`, so any point close enough to weld lies in one of
// the nine cells around; the test itself is the same float comparison as ever, so the points
// kept (and the hull) do not change with the speed-up.

#include "platform/physics/convex_hull.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>

namespace engine {

namespace {

float distanceSquared(Vec2 a, Vec2 b) {
  Vec2 c = a - b;
  return c.x * c.x + c.y * c.y;
}

// A cell's coordinate, clamped so that its neighbours exist: far-off points share the edge
// cells, which only costs comparisons, never a missed weld.
int32_t cellOf(float coordinate, double cellSize) {
  constexpr double limit = std::numeric_limits<int32_t>::max() - 1;
  double c = std::floor(static_cast<double>(coordinate) / cellSize);
  return static_cast<int32_t>(std::clamp(c, -limit, limit));
}

uint64_t keyOf(int32_t cx, int32_t cy) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(cx)) << 32) | static_cast<uint32_t>(cy);
}

}  // namespace

std::vector<Vec2> weldSortedPoints(const std::vector<Vec2>& sorted, float weld) {
  const float limit = weld * weld;
  // Nothing is closer than a distance of 0 (and a NaN weld welds nothing either).
  if (!(limit > 0)) return sorted;
  // Wider than `weld` by far more than the rounding of the float distance, so that a pair the
  // float test calls close is never two cells apart.
  const double cellSize = std::fabs(static_cast<double>(weld)) * 1.01;

  std::vector<Vec2> kept;
  // Each cell's kept points as a chain: the newest one's index, then each one's predecessor.
  constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
  std::unordered_map<uint64_t, uint32_t> newestInCell;
  std::vector<uint32_t> previousInCell;
  newestInCell.reserve(sorted.size());
  for (Vec2 v : sorted) {
    // A point with an infinite or NaN coordinate is close to nothing, as its distance shows.
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) {
      kept.push_back(v);
      previousInCell.push_back(kNone);
      continue;
    }
    const int32_t cx = cellOf(v.x, cellSize), cy = cellOf(v.y, cellSize);
    bool close = false;
    for (int32_t dx = -1; dx <= 1 && !close; ++dx)
      for (int32_t dy = -1; dy <= 1 && !close; ++dy) {
        auto cell = newestInCell.find(keyOf(cx + dx, cy + dy));
        if (cell == newestInCell.end()) continue;
        for (uint32_t i = cell->second; i != kNone && !close; i = previousInCell[i])
          close = distanceSquared(kept[i], v) < limit;
      }
    if (close) continue;
    auto [cell, fresh] = newestInCell.try_emplace(keyOf(cx, cy), kNone);
    previousInCell.push_back(cell->second);
    cell->second = static_cast<uint32_t>(kept.size());
    kept.push_back(v);
  }
  return kept;
}

std::vector<Vec2> convexHullOnGround(const std::vector<Vec3>& points, float weld) {
  std::vector<Vec2> p;
  p.reserve(points.size());
  for (Vec3 v : points)
    p.push_back({v.x, v.z});
  std::sort(p.begin(), p.end(),
            [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  std::vector<Vec2> unique = weldSortedPoints(p, weld);
  if (unique.size() < 3) return {};
  // Monotone chain: counter-clockwise in Box2D's plane, as its polygons want.
  auto crossZ = [](Vec2 o, Vec2 a, Vec2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
  };
  std::vector<Vec2> hull(2 * unique.size());
  size_t k = 0;
  for (size_t i = 0; i < unique.size(); ++i) {
    while (k >= 2 && crossZ(hull[k - 2], hull[k - 1], unique[i]) <= 1e-7f)
      --k;
    hull[k++] = unique[i];
  }
  for (size_t i = unique.size() - 1, t = k + 1; i-- > 0;) {
    while (k >= t && crossZ(hull[k - 2], hull[k - 1], unique[i]) <= 1e-7f)
      --k;
    hull[k++] = unique[i];
  }
  hull.resize(k - 1);
  if (hull.size() < 3) return {};
  return hull;
}

}  // namespace engine
