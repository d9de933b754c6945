/*
 * Builds rotations from angles or directions, combines them, and reads angles back out. Turning a
 * vector and inverting by sign change hold for unit quaternions only, so fromEuler and
 * lookRotation normalize their results, and euler normalizes before it reads. Angles are degrees
 * in the interface and radians inside.
 */
#include "platform/core/math.h"

#include <algorithm>

namespace engine {

// A quaternion stores half the angle: 90 degrees about y gives w = cos 45° = 0.7071 and y =
// 0.7071.
Quat Quat::angleAxis(float degrees, Vec3 axis) {
  Vec3 n = axis.normalized();
  float half = degrees * kDegToRad * 0.5f;
  float s = std::sin(half);
  return {std::cos(half), n.x * s, n.y * s, n.z * s};
}

Quat operator*(Quat a, Quat b) {
  return {
      a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
      a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

// The right-hand factor acts first, so roll stands last. euler relies on this order.
Quat Quat::fromEuler(Vec3 d) {
  return (angleAxis(d.y, {0, 1, 0}) * angleAxis(d.x, {1, 0, 0}) * angleAxis(d.z, {0, 0, 1}))
      .normalized();
}

Quat Quat::normalized() const {
  // Most objects stand unrotated; the division by a length of exactly 1 would change nothing.
  if (w == 1 && x == 0 && y == 0 && z == 0) return *this;
  float len = std::sqrt(w * w + x * x + y * y + z * z);
  if (len < 1e-12f) return {};
  return {w / len, x / len, y / len, z / len};
}

// Gives q * v * inverse(q) with two cross products. For a yaw of 90 and v = (0, 0, 1), t is
// (1.414, 0, 0) and the result is (1, 0, 0).
Vec3 Quat::rotate(Vec3 v) const {
  Vec3 u{x, y, z};
  Vec3 t = cross(u, v) * 2.0f;
  return v + t * w + cross(u, t);
}

static float wrapDegrees(float deg) {
  // fmod keeps the sign, so -90 stays -90 here and becomes 270 below.
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  if (r >= 360.0f - 1e-4f) r = 0;  // keep 359.99998 from showing where 0 was meant
  return r;
}

Vec3 Quat::euler() const {
  // Inverse of yaw(y) * pitch(x) * roll(z).
  Quat q = normalized();
  float sinPitch = 2.0f * (q.w * q.x - q.y * q.z);
  // Rounding can push the sine slightly past 1, where asin would return NaN.
  sinPitch = std::clamp(sinPitch, -1.0f, 1.0f);
  float pitch = std::asin(sinPitch);
  float yaw, roll;
  if (std::fabs(sinPitch) > 0.99999f) {
    // Gimbal lock: fold roll into yaw.
    yaw = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
    roll = 0;
  } else {
    yaw = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
    roll = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
  }
  return {wrapDegrees(pitch * kRadToDeg), wrapDegrees(yaw * kRadToDeg),
          wrapDegrees(roll * kRadToDeg)};
}

Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = forward.normalized();
  if (f.length() < 0.5f) return {};
  Vec3 r = cross(up, f);
  if (r.length() < 1e-6f) r = cross({0, 0, 1}, f);  // forward parallel to up
  r = r.normalized();
  Vec3 u = cross(f, r);
  // Rotation matrix with columns r, u, f to quaternion.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quat q;
  // Each branch takes the root of a sum that is large in its case, so s stays well away from zero.
  // A half turn about y has the diagonal (-1, 1, -1) and trace -1, which would make s zero here;
  // the m11 branch gets s = 4 and y = 1.
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {0.25f * s, (m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {(m21 - m12) / s, 0.25f * s, (m01 + m10) / s, (m02 + m20) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m02 - m20) / s, (m01 + m10) / s, 0.25f * s, (m12 + m21) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m10 - m01) / s, (m02 + m20) / s, (m12 + m21) / s, 0.25f * s};
  }
  return q.normalized();
}

float angleBetween(Quat a, Quat b) {
  Quat d = a.inverse() * b;
  // q and -q are the same rotation, so the sign of w is dropped; this gives the shorter angle, at
  // most 180.
  float c = std::clamp(std::fabs(d.normalized().w), 0.0f, 1.0f);
  return 2.0f * std::acos(c) * kRadToDeg;
}

float yawOf(Quat rotation) {
  Vec3 f = rotation.forward();
  if (f.x * f.x + f.z * f.z < 1e-8f) {
    // Looking straight up or down: the right axis still tells the heading.
    Vec3 r = rotation.right();
    return std::atan2(-r.z, r.x) * kRadToDeg;
  }
  return std::atan2(f.x, f.z) * kRadToDeg;
}

}  // namespace engine
