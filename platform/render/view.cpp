/*
 * Builds the matrices that carry points from model to world to view to clip space, and tests
 * spheres against the planes of a combined view-projection matrix. Matrices act on column vectors,
 * so in a product the right-hand one applies first: projection * view takes a world point to clip
 * space.
 */
#include "platform/render/view.h"

#include <cmath>

namespace engine {

Mat4 operator*(const Mat4& a, const Mat4& b) {
  Mat4 out;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      float sum = 0;
      for (int k = 0; k < 4; ++k)
        sum += a.at(r, k) * b.at(k, c);
      out.at(r, c) = sum;
    }
  return out;
}

Vec3 Mat4::transformPoint(Vec3 p) const {
  float x = at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3);
  float y = at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3);
  float z = at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3);
  float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
  // With w at 0 there is nothing to divide by, so the undivided point is returned.
  if (w == 0) return {x, y, z};
  return {x / w, y / w, z / w};
}

Mat4 Mat4::transform(Vec3 position, Quat rotation, Vec3 scale) {
  Vec3 axes[3] = {rotation.right() * scale.x, rotation.up() * scale.y,
                  rotation.forward() * scale.z};
  Mat4 out;
  for (int c = 0; c < 3; ++c) {
    out.at(0, c) = axes[c].x;
    out.at(1, c) = axes[c].y;
    out.at(2, c) = axes[c].z;
  }
  out.at(0, 3) = position.x;
  out.at(1, 3) = position.y;
  out.at(2, 3) = position.z;
  return out;
}

Mat4 Mat4::perspective(float verticalFov, float aspect, float nearClip, float farClip) {
  float f = 1.0f / std::tan(verticalFov * kDegToRad * 0.5f);
  Mat4 out;
  // A new Mat4 is the identity; a 1 left at (3, 3) would be added to w.
  out.m.fill(0);
  out.at(0, 0) = f / aspect;
  out.at(1, 1) = f;
  // Depth runs from -1 at the near plane to 1 at the far one. With near 1 and far 3 the two
  // entries are -2 and -3, so view z -3 gives 3, and divided by w = 3 that is 1.
  out.at(2, 2) = (farClip + nearClip) / (nearClip - farClip);
  out.at(2, 3) = 2 * farClip * nearClip / (nearClip - farClip);
  out.at(3, 2) = -1;
  return out;
}

Mat4 Mat4::view(Vec3 position, Quat rotation) {
  // Rows: the camera's right, up and backward axes (OpenGL looks down -Z).
  Vec3 rows[3] = {rotation.right(), rotation.up(), -rotation.forward()};
  Mat4 out;
  for (int r = 0; r < 3; ++r) {
    out.at(r, 0) = rows[r].x;
    out.at(r, 1) = rows[r].y;
    out.at(r, 2) = rows[r].z;
    // Moves the camera's position to the origin.
    out.at(r, 3) = -dot(rows[r], position);
  }
  return out;
}

Frustum::Frustum(const Mat4& vp) {
  // Each plane is the last row of the matrix plus or minus one of the others.
  auto row = [&vp](int r) {
    return std::array<float, 4>{vp.at(r, 0), vp.at(r, 1), vp.at(r, 2), vp.at(r, 3)};
  };
  auto w = row(3);
  int i = 0;
  for (int axis = 0; axis < 3; ++axis) {
    auto a = row(axis);
    for (float sign : {1.0f, -1.0f}) {
      // A point is inside when -w <= x <= w, that is w + x >= 0 and w - x >= 0, and likewise for y
      // and z; so the normals point inwards.
      Vec3 n{w[0] + sign * a[0], w[1] + sign * a[1], w[2] + sign * a[2]};
      float d = w[3] + sign * a[3];
      float len = n.length();
      // Dividing by the length makes plane distances world units, comparable with a sphere's
      // radius.
      planes_[i++] = {n / len, d / len};
    }
  }
}

// A centre 3 units outside a plane is rejected with radius 2 but kept with radius 4.
bool Frustum::intersects(const Sphere& s) const {
  for (const Plane& p : planes_)
    if (dot(p.normal, s.center) + p.d < -s.radius) return false;
  return true;
}

}  // namespace engine
