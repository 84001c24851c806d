// A 4D vector of floats: homogeneous points, matrix rows and columns, shader parameters.
#pragma once

#include <cmath>
#include <string>

#include "engine/math/mathf.h"
#include "engine/math/vector3.h"

namespace engine {

// A plain value of four floats, zero by default. Operands, scalars included, are passed by value,
// so v /= v.x divides all four components by the x that v had before the call.
struct Vector4 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;

  constexpr Vector4() = default;
  // z and w fall back to 0: Vector4(1, 2) is (1, 2, 0, 0). A homogeneous point needs its w of 1
  // passed in.
  constexpr Vector4(float x_, float y_, float z_ = 0.0f, float w_ = 0.0f)
      : x(x_), y(y_), z(z_), w(w_) {}
  // Explicit, so a Vector3 never turns into a Vector4 without the caller deciding on w: 0 for a
  // direction, 1 for a point.
  constexpr explicit Vector4(Vector3 v, float w_ = 0.0f) : x(v.x), y(v.y), z(v.z), w(w_) {}

  static constexpr Vector4 Zero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
  static constexpr Vector4 One() { return {1.0f, 1.0f, 1.0f, 1.0f}; }

  constexpr Vector3 xyz() const { return {x, y, z}; }
  constexpr float SqrMagnitude() const { return x * x + y * y + z * z + w * w; }
  float Magnitude() const { return std::sqrt(SqrMagnitude()); }
  // Unit vector in the same direction; zero when the vector is too short to have one.
  Vector4 Normalized() const {
    float mag = Magnitude();
    // (3, 0, 4, 0) has length 5 and gives (0.6, 0, 0.8, 0). A length of 1e-5 or less gives zero
    // instead of a division by almost nothing; a NaN length fails the comparison and gives zero
    // too.
    return mag > 1e-5f ? Vector4(x / mag, y / mag, z / mag, w / mag) : Zero();
  }
  // "(x, y, z, w)" with two decimals.
  std::string ToString() const;

  static constexpr float Dot(Vector4 a, Vector4 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  static float Distance(Vector4 a, Vector4 b) {
    return Vector4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w).Magnitude();
  }
  // A t outside 0 to 1 extrapolates: from 2 to 6 with t = 1.5 gives 8, where Lerp stops at 6.
  static constexpr Vector4 LerpUnclamped(Vector4 a, Vector4 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
            a.w + (b.w - a.w) * t};
  }
  static constexpr Vector4 Lerp(Vector4 a, Vector4 b, float t) {
    return LerpUnclamped(a, b, mathf::Clamp01(t));
  }
  static constexpr Vector4 Scale(Vector4 a, Vector4 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
  }
  // Works per component, so the result may equal neither input: x and y of (1, 5) and (3, 2) give
  // (1, 2). A comparison with NaN is false and picks b's component.
  static constexpr Vector4 Min(Vector4 a, Vector4 b) {
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z,
            a.w < b.w ? a.w : b.w};
  }
  static constexpr Vector4 Max(Vector4 a, Vector4 b) {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z,
            a.w > b.w ? a.w : b.w};
  }

  constexpr Vector4& operator+=(Vector4 o) {
    x += o.x;
    y += o.y;
    z += o.z;
    w += o.w;
    return *this;
  }
  constexpr Vector4& operator-=(Vector4 o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    w -= o.w;
    return *this;
  }
  constexpr Vector4& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    w *= s;
    return *this;
  }
  constexpr Vector4& operator/=(float s) {
    x /= s;
    y /= s;
    z /= s;
    w /= s;
    return *this;
  }
};

constexpr Vector4 operator+(Vector4 a, Vector4 b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
constexpr Vector4 operator-(Vector4 a, Vector4 b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
constexpr Vector4 operator-(Vector4 a) {
  return {-a.x, -a.y, -a.z, -a.w};
}
constexpr Vector4 operator+(Vector4 a) {
  return a;
}
constexpr Vector4 operator*(Vector4 a, float s) {
  return {a.x * s, a.y * s, a.z * s, a.w * s};
}
constexpr Vector4 operator*(float s, Vector4 a) {
  return {a.x * s, a.y * s, a.z * s, a.w * s};
}
constexpr Vector4 operator/(Vector4 a, float s) {
  return {a.x / s, a.y / s, a.z / s, a.w / s};
}
// Exact comparison: 0.0 equals -0.0, and a vector holding a NaN differs even from itself. Use
// ApproxEqual for computed values.
constexpr bool operator==(Vector4 a, Vector4 b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
constexpr bool operator!=(Vector4 a, Vector4 b) {
  return !(a == b);
}

// The tolerance is absolute and applies to each component, so vectors up to 2 * eps apart in
// length can still pass. Equal infinities do not pass, since their difference is NaN.
inline bool ApproxEqual(Vector4 a, Vector4 b, float eps = 1e-5f) {
  return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps &&
         std::fabs(a.z - b.z) <= eps && std::fabs(a.w - b.w) <= eps;
}

// The free functions forward to the static members, which keeps one implementation of each
// operation.
constexpr float Dot(Vector4 a, Vector4 b) {
  return Vector4::Dot(a, b);
}
inline float Distance(Vector4 a, Vector4 b) {
  return Vector4::Distance(a, b);
}
constexpr Vector4 Lerp(Vector4 a, Vector4 b, float t) {
  return Vector4::Lerp(a, b, t);
}
constexpr Vector4 Scale(Vector4 a, Vector4 b) {
  return Vector4::Scale(a, b);
}
constexpr Vector4 Min(Vector4 a, Vector4 b) {
  return Vector4::Min(a, b);
}
constexpr Vector4 Max(Vector4 a, Vector4 b) {
  return Vector4::Max(a, b);
}

}  // namespace engine
