#pragma once
// The ground-plane outline of a collider made of points (a mesh's vertices): see
// convex_hull.cpp.

#include <vector>

#include "platform/core/math.h"

namespace engine {

/// Convex hull of points on the x-z plane (y dropped; a result's y is the world's z),
/// counter-clockwise seen from above, with points closer than `weld` merged and collinear
/// points dropped. Empty when fewer than three points are left.
std::vector<Vec2> convexHullOnGround(const std::vector<Vec3>& points, float weld);

/// The welding step of the hull: `sorted` (in x, then y) with each point dropped that lies
/// closer than `weld` to a point kept before it. Kept points stay in their order.
std::vector<Vec2> weldSortedPoints(const std::vector<Vec2>& sorted, float weld);

}  // namespace engine
