/*
 * Creates rotations from angles, axes, directions or a basis, blends between them, and reads them
 * back as Euler angles or angle and axis. Most paths normalise their inputs first, and inputs too
 * short to give a direction end in the identity rotation instead of a division by zero. Since q
 * and -q are the same rotation, the comparisons and blends choose signs so that the shorter arc is
 * used. LookRotation goes through a basis matrix, while RotateTowards turns an angle limit into a
 * blend factor for SlerpUnclamped.
 */
#include "engine/math/quaternion.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// A quaternion stores the sine and cosine of half the angle, so halving is folded into the degree
// conversion: 90 degrees becomes 0.785 radians.
constexpr float kHalfDeg2Rad = mathf::Deg2Rad * 0.5f;

float WrapDegrees(float degrees) {
  float wrapped = mathf::Repeat(degrees, 360.0f);
  // Repeat can return exactly 360 when rounding lands on the top edge.
  return wrapped >= 360.0f ? 0.0f : wrapped;
}

// Quaternion from an orthonormal basis given as the columns of a rotation matrix.
Quaternion FromBasis(Vector3 right, Vector3 up, Vector3 forward) {
  float m00 = right.x, m01 = up.x, m02 = forward.x;
  float m10 = right.y, m11 = up.y, m12 = forward.y;
  float m20 = right.z, m21 = up.z, m22 = forward.z;
  float trace = m00 + m11 + m22;
  Quaternion q;
  // Each branch solves for one component by square root and gets the others by dividing by s,
  // which is four times that component. Choosing a large one keeps the divisor away from zero. The
  // identity has trace 3, so s = 4 and w = 1; a half turn about X has trace -1 and takes the next
  // branch, giving s = 4 and x = 1.
  if (trace > 0.0f) {
    float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.Normalized();
}

}  // namespace

Quaternion Quaternion::Euler(float x, float y, float z) {
  float sx = std::sin(x * kHalfDeg2Rad), cx = std::cos(x * kHalfDeg2Rad);
  float sy = std::sin(y * kHalfDeg2Rad), cy = std::cos(y * kHalfDeg2Rad);
  float sz = std::sin(z * kHalfDeg2Rad), cz = std::cos(z * kHalfDeg2Rad);
  Quaternion qx(sx, 0.0f, 0.0f, cx);
  Quaternion qy(0.0f, sy, 0.0f, cy);
  Quaternion qz(0.0f, 0.0f, sz, cz);
  // The rightmost factor acts first, so this order must match the matrix entries that EulerAngles
  // reads.
  return qy * qx * qz;
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
  Vector3 n = axis.Normalized();
  // Normalized returns exactly zero for an axis of length 1e-5 or less, so this exact comparison
  // is enough.
  if (n == Vector3::Zero()) {
    return Identity();
  }
  float half = degrees * kHalfDeg2Rad;
  float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
  Vector3 a = from.Normalized();
  Vector3 b = to.Normalized();
  if (a == Vector3::Zero() || b == Vector3::Zero()) {
    return Identity();
  }
  float d = Vector3::Dot(a, b);
  // Near d = -1 both the cross product and 1 + d vanish, and the general formula below would
  // normalise to the identity instead of a half turn.
  if (d < -0.999999f) {
    // Opposite directions: turn half way round any axis perpendicular to `a`.
    Vector3 axis = Vector3::Cross(Vector3::Right(), a);
    // Here a lies almost along X, so its cross product with Right is too short to use; Up is then
    // well away from a.
    if (axis.SqrMagnitude() < 1e-6f) {
      axis = Vector3::Cross(Vector3::Up(), a);
    }
    return AngleAxis(180.0f, axis);
  }
  Vector3 c = Vector3::Cross(a, b);
  // The cross product has length sin(angle) and 1 + d is 1 + cos(angle), which stand in the ratio
  // of the half-angle sine and cosine, so normalising needs no trigonometry. Right to Up gives (0,
  // 0, 1, 1), which becomes 90 degrees about Z.
  return Quaternion(c.x, c.y, c.z, 1.0f + d).Normalized();
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  Vector3 f = forward.Normalized();
  if (f == Vector3::Zero()) {
    return Identity();
  }
  Vector3 r = Vector3::Cross(up, f).Normalized();
  if (r == Vector3::Zero()) {
    // Up is parallel to forward (or zero): pick the rotation that turns forward onto f.
    return FromToRotation(Vector3::Forward(), f);
  }
  // f and r are perpendicular unit vectors, so u is already unit length. It replaces the caller's
  // up, which need not be perpendicular to forward.
  Vector3 u = Vector3::Cross(f, r);
  return FromBasis(r, u, f);
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
  // The absolute value treats q and -q as one rotation, and the cap keeps rounding from pushing
  // acos out of its domain.
  float d = std::min(std::fabs(Dot(a.Normalized(), b.Normalized())), 1.0f);
  // Angles below roughly 0.16 degrees are reported as exactly 0, which RotateTowards tests for.
  return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(d) * mathf::Rad2Deg;
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
  a = a.Normalized();
  b = b.Normalized();
  float d = Dot(a, b);
  // A negative dot product means the long way round; negating b keeps its rotation but selects the
  // shorter arc.
  if (d < 0.0f) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  float wa, wb;
  if (d > 0.9995f) {
    // Nearly the same rotation: linear blend avoids dividing by a tiny sine.
    wa = 1.0f - t;
    wb = t;
  } else {
    float theta = std::acos(std::min(d, 1.0f));
    float s = std::sin(theta);
    // At 60 degrees between the quaternions and t = 0.5, both weights are 0.5 / 0.866 = 0.577. A t
    // outside 0 to 1 extrapolates along the same arc.
    wa = std::sin((1.0f - t) * theta) / s;
    wb = std::sin(t * theta) / s;
  }
  return Quaternion(a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb,
                    a.w * wa + b.w * wb)
      .Normalized();
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
  return SlerpUnclamped(a, b, mathf::Clamp01(t));
}

// Cheaper than Slerp as it needs no trigonometry, but the turning speed varies along the way.
Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
  t = mathf::Clamp01(t);
  float sign = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
  return Quaternion(a.x + (sign * b.x - a.x) * t, a.y + (sign * b.y - a.y) * t,
                    a.z + (sign * b.z - a.z) * t, a.w + (sign * b.w - a.w) * t)
      .Normalized();
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
  float angle = Angle(from, to);
  // Returning the target snaps away the last tiny step and avoids dividing by zero. Otherwise 30
  // degrees out of 90 gives t = 1/3.
  if (angle == 0.0f) {
    return to;
  }
  return SlerpUnclamped(from, to, std::min(1.0f, maxDegrees / angle));
}

Vector3 Quaternion::EulerAngles() const {
  Quaternion q = Normalized();
  // Entries of the rotation matrix R = Ry * Rx * Rz that the angles are read from.
  float r02 = 2.0f * (q.x * q.z + q.w * q.y);
  float r10 = 2.0f * (q.x * q.y + q.w * q.z);
  float r11 = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
  float r12 = 2.0f * (q.y * q.z - q.w * q.x);
  float r22 = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
  float ex, ey, ez;
  if (std::fabs(r12) < 0.99999f) {
    // asin limits pitch to -90..90, so other inputs come back as an equal rotation with different
    // angles: Euler(100, 0, 0) reads as (80, 180, 180).
    ex = std::asin(-r12);
    ey = std::atan2(r02, r22);
    ez = std::atan2(r10, r11);
  } else {
    // Gimbal lock (pitch at +-90): yaw and roll turn about the same axis; put it all in yaw.
    float r00 = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
    float r20 = 2.0f * (q.x * q.z - q.w * q.y);
    ex = r12 < 0.0f ? mathf::PI * 0.5f : -mathf::PI * 0.5f;
    // With roll fixed at 0, yaw takes the combined turn: Euler(90, 50, 20) reads back as (90, 30,
    // 0).
    ey = std::atan2(-r20, r00);
    ez = 0.0f;
  }
  return {WrapDegrees(ex * mathf::Rad2Deg), WrapDegrees(ey * mathf::Rad2Deg),
          WrapDegrees(ez * mathf::Rad2Deg)};
}

Quaternion Quaternion::Inverse() const {
  float n = Dot(*this, *this);
  if (n <= 0.0f) {
    return Identity();
  }
  // Dividing by the squared length makes this a true inverse for non-unit input too: (0, 0, 0, 2)
  // gives w = 2 / 4 = 0.5.
  return {-x / n, -y / n, -z / n, w / n};
}

Quaternion Quaternion::Normalized() const {
  float mag = std::sqrt(Dot(*this, *this));
  if (mag < 1e-10f) {
    return Identity();
  }
  return {x / mag, y / mag, z / mag, w / mag};
}

void Quaternion::ToAngleAxis(float& degrees, Vector3& axis) const {
  Quaternion q = Normalized();
  // A non-negative w keeps the angle within 0..180, so 270 degrees about Up is reported as 90
  // degrees about Down.
  if (q.w < 0.0f) {
    q = {-q.x, -q.y, -q.z, -q.w};
  }
  degrees = 2.0f * std::acos(std::min(q.w, 1.0f)) * mathf::Rad2Deg;
  float s = std::sqrt(std::max(0.0f, 1.0f - q.w * q.w));
  // With almost no rotation the axis is undefined and s nearly zero, so a fixed unit axis is
  // returned.
  axis = s < 1e-6f ? Vector3::Right() : Vector3(q.x / s, q.y / s, q.z / s);
}

bool ApproxEqual(Quaternion a, Quaternion b, float eps) {
  auto close = [eps](Quaternion p, Quaternion q, float sign) {
    return std::fabs(p.x - sign * q.x) <= eps && std::fabs(p.y - sign * q.y) <= eps &&
           std::fabs(p.z - sign * q.z) <= eps && std::fabs(p.w - sign * q.w) <= eps;
  };
  // The second test negates b, so opposite signs of one rotation match.
  return close(a, b, 1.0f) || close(a, b, -1.0f);
}

}  // namespace engine
