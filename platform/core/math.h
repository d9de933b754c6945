#pragma once
// Vectors and rotations of the game world. Y is up, the ground is the x-z plane, +Z is
// forward. Euler angles are in degrees and follow the usual game-engine convention: a
// rotation applies roll (z), then pitch (x), then yaw (y).

#include <cmath>

namespace engine {

struct Vec3 {
  float x = 0, y = 0, z = 0;

  friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
  friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend Vec3 operator*(float s, Vec3 a) { return a * s; }
  friend Vec3 operator/(Vec3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
  Vec3& operator+=(Vec3 b) { return *this = *this + b; }
  Vec3& operator-=(Vec3 b) { return *this = *this - b; }
  friend bool operator==(Vec3 a, Vec3 b) = default;

  float length() const { return std::sqrt(x * x + y * y + z * z); }
  Vec3 normalized() const {
    float len = length();
    return len > 1e-12f ? *this / len : Vec3{};
  }
};

inline float dot(Vec3 a, Vec3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float distance(Vec3 a, Vec3 b) {
  return (a - b).length();
}

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;

/// Unit quaternion rotation.
struct Quat {
  float w = 1, x = 0, y = 0, z = 0;

  static Quat identity() { return {}; }
  static Quat angleAxis(float degrees, Vec3 axis);
  /// From Euler angles in degrees: roll about z, then pitch about x, then yaw about y.
  static Quat fromEuler(Vec3 degrees);
  static Quat fromYaw(float degrees) { return angleAxis(degrees, {0, 1, 0}); }
  /// The rotation whose forward (+Z) axis points along `forward`, with `up` as near up as
  /// possible. A zero `forward` gives the identity.
  static Quat lookRotation(Vec3 forward, Vec3 up = {0, 1, 0});

  /// Euler angles in degrees, each in [0, 360), as `fromEuler` takes them.
  Vec3 euler() const;
  Quat inverse() const { return {w, -x, -y, -z}; }
  Quat normalized() const;
  Vec3 rotate(Vec3 v) const;
  Vec3 forward() const { return rotate({0, 0, 1}); }
  Vec3 up() const { return rotate({0, 1, 0}); }
  Vec3 right() const { return rotate({1, 0, 0}); }

  friend Quat operator*(Quat a, Quat b);
  friend bool operator==(Quat a, Quat b) = default;
};

/// Angle in degrees between two rotations (0 when they are the same rotation).
float angleBetween(Quat a, Quat b);

/// Yaw of a rotation (degrees, about the vertical axis, positive turns right), in (-180, 180].
float yawOf(Quat rotation);

}  // namespace engine
