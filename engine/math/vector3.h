// A 3D vector of floats: positions, directions and scales. Axes are left-handed with y up,
// x right and z forward, the convention of game engines.
#pragma once

#include <cmath>
#include <string>

#include "engine/math/mathf.h"
#include "engine/math/vector2.h"

namespace engine {

// A plain value type with the same interface style as Vector2, plus the cross product, angles and
// projection. The rotation and matrix code builds on it.
struct Vector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr Vector3() = default;
  // The default z lets two numbers describe a point in the z = 0 plane.
  constexpr Vector3(float x_, float y_, float z_ = 0.0f) : x(x_), y(y_), z(z_) {}
  // Explicit, so a Vector2 never turns into a 3D vector unnoticed in a call or an overload choice.
  constexpr explicit Vector3(Vector2 v, float z_ = 0.0f) : x(v.x), y(v.y), z(z_) {}

  static constexpr Vector3 Zero() { return {0.0f, 0.0f, 0.0f}; }
  static constexpr Vector3 One() { return {1.0f, 1.0f, 1.0f}; }
  static constexpr Vector3 Up() { return {0.0f, 1.0f, 0.0f}; }
  static constexpr Vector3 Down() { return {0.0f, -1.0f, 0.0f}; }
  static constexpr Vector3 Left() { return {-1.0f, 0.0f, 0.0f}; }
  static constexpr Vector3 Right() { return {1.0f, 0.0f, 0.0f}; }
  static constexpr Vector3 Forward() { return {0.0f, 0.0f, 1.0f}; }
  static constexpr Vector3 Back() { return {0.0f, 0.0f, -1.0f}; }

  constexpr Vector2 xy() const { return {x, y}; }
  constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
  float Magnitude() const { return std::sqrt(SqrMagnitude()); }
  // Unit vector in the same direction; zero when the vector is too short to have one.
  Vector3 Normalized() const {
    float mag = Magnitude();
    // Returns exactly Zero() for lengths up to 1e-5. The quaternion builders compare against that
    // value to detect unusable directions, so this fallback must stay an exact zero.
    return mag > 1e-5f ? Vector3(x / mag, y / mag, z / mag) : Zero();
  }
  // "(x, y, z)" with two decimals.
  std::string ToString() const;

  static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // The result is perpendicular to both inputs, and swapping them flips its sign. Up cross Forward
  // gives Right, the order LookRotation uses to build its basis. Parallel or zero inputs give a
  // zero vector.
  static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static float Distance(Vector3 a, Vector3 b) {
    return Vector3(a.x - b.x, a.y - b.y, a.z - b.z).Magnitude();
  }
  static constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
  }
  // Clamping t keeps the result between a and b; use LerpUnclamped to extrapolate.
  static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) {
    return LerpUnclamped(a, b, mathf::Clamp01(t));
  }
  static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  // Works per component, so the Min and Max of two opposite corners give the low and high corners
  // of their bounding box.
  static constexpr Vector3 Min(Vector3 a, Vector3 b) {
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
  }
  static constexpr Vector3 Max(Vector3 a, Vector3 b) {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
  }
  // Unsigned angle between two directions in degrees; 0 if either is zero.
  static float Angle(Vector3 from, Vector3 to) {
    // Multiplying the squared lengths first takes one square root instead of two, and the inputs
    // need not be unit length: (1, 0, 0) and (0, 2, 0) give 0 / 2 and so 90 degrees.
    float denom = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
    if (denom < 1e-15f) {
      return 0.0f;
    }
    // Rounding can push the cosine of nearly parallel vectors just past 1, where acos would return
    // NaN.
    return std::acos(mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * mathf::Rad2Deg;
  }
  // The vector shortened to maxLength if it is longer.
  static Vector3 ClampMagnitude(Vector3 v, float maxLength) {
    float sqr = v.SqrMagnitude();
    // Comparing squares delays the square root until shortening is needed. A zero vector always
    // returns here, so the division below never sees a zero length.
    if (sqr <= maxLength * maxLength) {
      return v;
    }
    // For (3, 4, 0) and a maxLength of 2, 25 exceeds 4, k is 2 / 5 = 0.4 and the result is (1.2,
    // 1.6, 0).
    float k = maxLength / std::sqrt(sqr);
    return {v.x * k, v.y * k, v.z * k};
  }
  // Moves current towards target by at most maxDistance.
  static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistance) {
    Vector3 d(target.x - current.x, target.y - current.y, target.z - current.z);
    float dist = d.Magnitude();
    // The last step lands exactly on the target, so repeated calls with a positive limit finish
    // there instead of circling it. The zero test guards the division when maxDistance is
    // negative.
    if (dist <= maxDistance || dist == 0.0f) {
      return target;
    }
    float k = maxDistance / dist;
    return {current.x + d.x * k, current.y + d.y * k, current.z + d.z * k};
  }
  // Projection of v onto the line along normal; zero if normal is zero.
  static constexpr Vector3 Project(Vector3 v, Vector3 normal) {
    float sqr = Dot(normal, normal);
    if (sqr < 1e-15f) {
      return Zero();
    }
    // Dividing by the squared length means normal need not be unit length: v = (3, 4, 0) and
    // normal = (2, 0, 0) give k = 6 / 4 = 1.5 and the result (3, 0, 0).
    float k = Dot(v, normal) / sqr;
    return {normal.x * k, normal.y * k, normal.z * k};
  }

  constexpr Vector3& operator+=(Vector3 o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  constexpr Vector3& operator-=(Vector3 o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  constexpr Vector3& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  // No check for zero here or in operator/, so the caller must rule it out or accept infinities
  // and NaN.
  constexpr Vector3& operator/=(float s) {
    x /= s;
    y /= s;
    z /= s;
    return *this;
  }
};

constexpr Vector3 operator+(Vector3 a, Vector3 b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
constexpr Vector3 operator-(Vector3 a, Vector3 b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
constexpr Vector3 operator-(Vector3 a) {
  return {-a.x, -a.y, -a.z};
}
constexpr Vector3 operator+(Vector3 a) {
  return a;
}
constexpr Vector3 operator*(Vector3 a, float s) {
  return {a.x * s, a.y * s, a.z * s};
}
constexpr Vector3 operator*(float s, Vector3 a) {
  return {a.x * s, a.y * s, a.z * s};
}
constexpr Vector3 operator/(Vector3 a, float s) {
  return {a.x / s, a.y / s, a.z / s};
}
// Exact per component, with 0 equal to -0. This suits checks against Zero() after Normalized;
// computed positions call for ApproxEqual.
constexpr bool operator==(Vector3 a, Vector3 b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}
constexpr bool operator!=(Vector3 a, Vector3 b) {
  return !(a == b);
}

// A box test, not a distance test: each axis may differ by up to eps.
inline bool ApproxEqual(Vector3 a, Vector3 b, float eps = 1e-5f) {
  return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
}

// These free forms forward to the static members so both spellings give the same result; change
// the static versions, not these.
constexpr float Dot(Vector3 a, Vector3 b) {
  return Vector3::Dot(a, b);
}
constexpr Vector3 Cross(Vector3 a, Vector3 b) {
  return Vector3::Cross(a, b);
}
inline float Distance(Vector3 a, Vector3 b) {
  return Vector3::Distance(a, b);
}
constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) {
  return Vector3::Lerp(a, b, t);
}
constexpr Vector3 Scale(Vector3 a, Vector3 b) {
  return Vector3::Scale(a, b);
}
constexpr Vector3 Min(Vector3 a, Vector3 b) {
  return Vector3::Min(a, b);
}
constexpr Vector3 Max(Vector3 a, Vector3 b) {
  return Vector3::Max(a, b);
}

}  // namespace engine
