// A rotation as a unit quaternion. Euler angles are in degrees and apply Z first, then X,
// then Y (q = qY * qX * qZ), so yaw never disturbs a level horizon.
#pragma once

#include <cmath>
#include <string>

#include "engine/math/vector3.h"

namespace engine {

struct Quaternion {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;

  // Default-constructed quaternions are the identity rotation.
  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static constexpr Quaternion Identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

  // Rotation by z degrees about Z, then x about X, then y about Y.
  static Quaternion Euler(float x, float y, float z);
  static Quaternion Euler(Vector3 degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
  // Rotation by `degrees` about `axis` (any length); identity for a zero axis.
  static Quaternion AngleAxis(float degrees, Vector3 axis);
  // Rotation that turns direction `from` onto direction `to`.
  static Quaternion FromToRotation(Vector3 from, Vector3 to);
  // Rotation whose forward (z) axis points along `forward` and whose up axis is as close to
  // `up` as possible. Identity for a zero forward; any up is picked when up is parallel.
  static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::Up());

  static constexpr float Dot(Quaternion a, Quaternion b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  // Angle in degrees between two rotations (0..180).
  static float Angle(Quaternion a, Quaternion b);
  // Spherical interpolation along the shorter arc; t clamped to [0, 1].
  static Quaternion Slerp(Quaternion a, Quaternion b, float t);
  static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
  // Normalised linear interpolation along the shorter arc; t clamped to [0, 1].
  static Quaternion Lerp(Quaternion a, Quaternion b, float t);
  // Rotates `from` towards `to` by at most maxDegrees (a negative step turns away).
  static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegrees);
  static Quaternion Inverse(Quaternion q) { return q.Inverse(); }

  // Euler angles in degrees, each in [0, 360), such that Euler(EulerAngles()) is this rotation.
  Vector3 EulerAngles() const;
  // The opposite rotation (conjugate over squared length; identity for a zero quaternion).
  Quaternion Inverse() const;
  Quaternion Normalized() const;
  // Rotation angle in degrees and axis of this rotation.
  void ToAngleAxis(float& degrees, Vector3& axis) const;
  // "(x, y, z, w)" with two decimals.
  std::string ToString() const;
};

// Composition: (a * b) applied to v equals a applied to (b applied to v).
constexpr Quaternion operator*(Quaternion a, Quaternion b) {
  return {
      a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
      a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Rotates v by q.
constexpr Vector3 operator*(Quaternion q, Vector3 v) {
  // v' = v + 2w(u x v) + 2 u x (u x v), with u the vector part of q.
  Vector3 u(q.x, q.y, q.z);
  Vector3 t = Vector3::Cross(u, v) * 2.0f;
  return v + t * q.w + Vector3::Cross(u, t);
}

constexpr bool operator==(Quaternion a, Quaternion b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
constexpr bool operator!=(Quaternion a, Quaternion b) {
  return !(a == b);
}

// True when a and b describe the same rotation within eps per component; q and -q are the
// same rotation and compare equal.
bool ApproxEqual(Quaternion a, Quaternion b, float eps = 1e-5f);

constexpr float Dot(Quaternion a, Quaternion b) {
  return Quaternion::Dot(a, b);
}

}  // namespace engine
