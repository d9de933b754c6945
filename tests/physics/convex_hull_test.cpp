// A collider's outline from many points: the fast weld keeps exactly the points, and so makes
// exactly the hull, that comparing each point with every kept one did.

#include "platform/physics/convex_hull.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace engine {
// Failures show the points, not their bytes.
void PrintTo(Vec2 v, std::ostream* os) {
  *os << "(" << v.x << ", " << v.y << ")";
}
}  // namespace engine

namespace {

using engine::Vec2;
using engine::Vec3;

// The weld and hull as they were before the weld was binned, kept word for word as the
// reference.
std::vector<Vec2> referenceWeld(const std::vector<Vec2>& p, float weld) {
  // Greedy and dependent on order: a point is compared with the kept points only, never with
  // dropped ones. With a weld of 0.01, x = 0, 0.006, 0.012 keeps 0 and 0.012, because 0.006 is
  // already gone when 0.012 is tested.
  std::vector<Vec2> unique;
  for (Vec2 v : p) {
    bool close = false;
    for (Vec2 u : unique) {
      Vec2 c = u - v;
      // Strictly less, so points exactly one weld apart both stay and a zero weld keeps even
      // duplicates. Squaring makes a negative weld act as its size, and any comparison with NaN is
      // false, which keeps the point.
      if (c.x * c.x + c.y * c.y < weld * weld) {
        close = true;
        break;
      }
    }
    if (!close) unique.push_back(v);
  }
  return unique;
}

std::vector<Vec2> sortedOnGround(const std::vector<Vec3>& points) {
  std::vector<Vec2> p;
  for (Vec3 v : points)
    p.push_back({v.x, v.z});
  // Ordering by x, then z, decides which point of a close group survives the weld, and the hull
  // passes below need the same order.
  std::sort(p.begin(), p.end(),
            [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  return p;
}

std::vector<Vec2> referenceHull(const std::vector<Vec3>& points, float weld) {
  std::vector<Vec2> unique = referenceWeld(sortedOnGround(points), weld);
  if (unique.size() < 3) return {};
  // Positive when o, a, b turn left, negative for a right turn, and zero when they lie on one
  // line.
  auto crossZ = [](Vec2 o, Vec2 a, Vec2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
  };
  std::vector<Vec2> hull(2 * unique.size());
  size_t k = 0;
  for (size_t i = 0; i < unique.size(); ++i) {
    // Drops the last point unless it makes a clear left turn; the small threshold also removes
    // points that are on a line or nearly so.
    while (k >= 2 && crossZ(hull[k - 2], hull[k - 1], unique[i]) <= 1e-7f)
      --k;
    hull[k++] = unique[i];
  }
  // The way back starts at the last but one point. t keeps this pass from popping the end of the
  // first chain.
  for (size_t i = unique.size() - 1, t = k + 1; i-- > 0;) {
    while (k >= t && crossZ(hull[k - 2], hull[k - 1], unique[i]) <= 1e-7f)
      --k;
    hull[k++] = unique[i];
  }
  // The second pass ends by adding the first point again, so the last entry is dropped. Points all
  // on one line leave two here and give an empty hull.
  hull.resize(k - 1);
  if (hull.size() < 3) return {};
  return hull;
}

// Point clouds that weld a lot: coordinates on a lattice finer than the weld, so that many
// pairs lie just inside, on and just outside the weld distance.
struct Cloud {
  std::string name;
  float extentX, extentZ;  // the cloud spans [-extent, extent]
  float step;              // the lattice of coordinates
  int count;
  float weld;
};

std::vector<Vec3> cloudOf(const Cloud& c, unsigned seed) {
  std::mt19937 random(seed);
  auto coordinate = [&](float extent) {
    // An extent of 0 gives 0 steps, so every pick is 0; that is how the thin walls get their
    // single column or row.
    const int steps = static_cast<int>(extent / c.step);
    std::uniform_int_distribution<int> pick(-steps, steps);
    return static_cast<float>(pick(random)) * c.step;
  };
  std::vector<Vec3> points;
  for (int i = 0; i < c.count; ++i)
    points.push_back({coordinate(c.extentX), 0.5f, coordinate(c.extentZ)});
  return points;
}

TEST(ConvexHull, KeepsThePointsAndMakesTheHullOfComparingWithEveryKeptPoint) {
  const std::vector<Cloud> clouds = {
      {"dense square, the colliders' weld", 0.05f, 0.05f, 0.001f, 2000, 0.01f},
      {"lattice at the weld's own spacing", 0.2f, 0.2f, 0.01f, 3000, 0.01f},
      {"lattice at a third of the weld", 0.1f, 0.1f, 0.0033f, 3000, 0.01f},
      {"a thin wall: one column in x", 0.0f, 5.0f, 0.004f, 3000, 0.01f},
      {"a thin wall: one row in z", 5.0f, 0.0f, 0.004f, 3000, 0.01f},
      {"sparse, few welds", 5.0f, 5.0f, 0.0001f, 3000, 0.01f},
      {"a wide weld", 3.0f, 3.0f, 0.05f, 2000, 0.7f},
      {"far from the origin", 4.0f, 4.0f, 0.003f, 2000, 0.01f},
  };
  for (const Cloud& c : clouds)
    for (unsigned seed = 1; seed <= 5; ++seed) {
      SCOPED_TRACE(c.name + ", seed " + std::to_string(seed));
      std::vector<Vec3> points = cloudOf(c, seed);
      // Around 2000 neighbouring floats are about 0.00012 apart, so the shift rounds the
      // coordinates and moves some distances across the weld limit.
      if (c.name == "far from the origin")
        for (Vec3& v : points)
          v = v + Vec3{1000.0f, 0, -2000.0f};
      std::vector<Vec2> sorted = sortedOnGround(points);
      std::vector<Vec2> kept = engine::weldSortedPoints(sorted, c.weld);
      // Compares values and order, with no tolerance: the binned weld must keep the very same
      // points.
      EXPECT_EQ(kept, referenceWeld(sorted, c.weld));
      EXPECT_LT(kept.size(), sorted.size()) << "the cloud welds nothing, so proves nothing";
      EXPECT_EQ(engine::convexHullOnGround(points, c.weld), referenceHull(points, c.weld));
    }
}

TEST(ConvexHull, WeldsOddPointsAndOddWeldsAsComparingWithEveryKeptPointDid) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    std::string name;
    std::vector<Vec2> sorted;
    float weld;
  };
  // The lists are already in x, then y order, as the weld expects. Subtracting equal infinities
  // gives NaN and squaring huge differences gives infinity; neither is below the limit, so those
  // points stay, while the repeated 3e38 points differ by 0 and do weld.
  const std::vector<Case> cases = {
      {"duplicates", {{0, 0}, {0, 0}, {0, 0}, {1, 1}, {1, 1}}, 0.01f},
      {"just under and at the weld", {{0, 0}, {0.0099f, 0}, {0.01f, 0}, {0.02f, 0}}, 0.01f},
      {"a zero weld welds nothing", {{0, 0}, {0, 0}, {1, 0}}, 0.0f},
      {"a negative weld welds as its size", {{0, 0}, {0.5f, 0}, {2, 0}}, -1.0f},
      {"a NaN weld welds nothing", {{0, 0}, {0, 0}}, nan},
      {"an infinite weld keeps the first finite point", {{-5, 1}, {0, 0}, {7, 3}}, inf},
      {"infinite coordinates are close to nothing",
       {{-inf, 0}, {-inf, 0}, {0, inf}, {1, 0}},
       0.01f},
      {"huge coordinates",
       {{-3e38f, 0}, {-3e38f, 0}, {0, 0}, {3e38f, 3e38f}, {3e38f, 3e38f}},
       0.01f},
      {"a chain of points each within the weld of the last",
       {{0, 0}, {0.006f, 0}, {0.012f, 0}, {0.018f, 0}, {0.024f, 0}},
       0.01f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(engine::weldSortedPoints(c.sorted, c.weld), referenceWeld(c.sorted, c.weld));
  }
}

}  // namespace
