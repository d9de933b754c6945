#pragma once
// The geometry of drawing: 4x4 matrices, the view and projection of a camera, and the view
// frustum that decides what is worth drawing. No graphics library here: the window front end
// uploads these matrices, and headless tests check what a camera sees.
//
// World space is the game's (y up, +Z forward, +X right). View space is OpenGL's: the camera
// looks down -Z with +Y up, so a point in front of the camera has a negative view z.

#include <array>

#include "platform/core/math.h"

namespace engine {

/// Column-major 4x4 matrix, as OpenGL takes it: element (row r, column c) is m[c * 4 + r].
struct Mat4 {
  std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  float at(int row, int column) const { return m[column * 4 + row]; }
  float& at(int row, int column) { return m[column * 4 + row]; }

  /// Places, turns and sizes: scale first, then rotation, then translation.
  static Mat4 transform(Vec3 position, Quat rotation, Vec3 scale = {1, 1, 1});
  /// Perspective projection; `verticalFov` in degrees, clip distances in units.
  static Mat4 perspective(float verticalFov, float aspect, float nearClip, float farClip);
  /// World to view space of a camera at `position` turned by `rotation`.
  static Mat4 view(Vec3 position, Quat rotation);

  friend Mat4 operator*(const Mat4& a, const Mat4& b);
  /// The point transformed, divided by w.
  Vec3 transformPoint(Vec3 p) const;
};

struct Sphere {
  Vec3 center;
  float radius = 0;
};

/// The six planes of what a camera sees, from its view-projection matrix.
class Frustum {
 public:
  explicit Frustum(const Mat4& viewProjection);
  /// False only when the sphere lies wholly outside one of the planes.
  bool intersects(const Sphere& sphere) const;

 private:
  struct Plane {
    Vec3 normal;
    float d = 0;
  };
  std::array<Plane, 6> planes_;
};

}  // namespace engine
