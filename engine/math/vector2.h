// A 2D vector of floats: UI positions and sizes, texture coordinates, screen points.
#pragma once

#include <cmath>
#include <string>

#include "engine/math/mathf.h"

namespace engine {

// A plain value type: the static functions and operators return new vectors, and only the compound
// assignments and direct field writes change one in place.
struct Vector2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

  static constexpr Vector2 Zero() { return {0.0f, 0.0f}; }
  static constexpr Vector2 One() { return {1.0f, 1.0f}; }
  static constexpr Vector2 Up() { return {0.0f, 1.0f}; }
  static constexpr Vector2 Down() { return {0.0f, -1.0f}; }
  static constexpr Vector2 Left() { return {-1.0f, 0.0f}; }
  static constexpr Vector2 Right() { return {1.0f, 0.0f}; }

  // Skips the square root, so it is the cheaper choice for comparing lengths, and it can be used
  // in constant expressions, unlike Magnitude.
  constexpr float SqrMagnitude() const { return x * x + y * y; }
  float Magnitude() const { return std::sqrt(SqrMagnitude()); }
  // Unit vector in the same direction; zero when the vector is too short to have one.
  Vector2 Normalized() const {
    float mag = Magnitude();
    // The threshold avoids dividing by a near-zero length, so callers should expect a zero vector
    // as well as a unit one.
    return mag > 1e-5f ? Vector2(x / mag, y / mag) : Zero();
  }
  // "(x, y)" with two decimals.
  std::string ToString() const;

  static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  static float Distance(Vector2 a, Vector2 b) { return Vector2(a.x - b.x, a.y - b.y).Magnitude(); }
  // A t outside 0 to 1 carries on past the end points: from 0 to 10, t = 1.5 gives 15. Rounding
  // can leave the result at t = 1 slightly off b.
  static constexpr Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  }
  static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) {
    return LerpUnclamped(a, b, mathf::Clamp01(t));
  }
  // Multiplies component by component and returns a vector, unlike Dot, which sums the products.
  static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
  // Each component is chosen on its own, so the result may equal neither input: (1, 5) and (3, 2)
  // give (1, 2).
  static constexpr Vector2 Min(Vector2 a, Vector2 b) {
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y};
  }
  static constexpr Vector2 Max(Vector2 a, Vector2 b) {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y};
  }
  // Moves current towards target by at most maxDistance.
  static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistance) {
    Vector2 d(target.x - current.x, target.y - current.y);
    float dist = d.Magnitude();
    // Returning the target itself prevents overshoot and rounding drift on arrival. The zero test
    // matters when maxDistance is negative, as the division below would otherwise be by zero.
    if (dist <= maxDistance || dist == 0.0f) {
      return target;
    }
    // From (0, 0) to (3, 4) with a limit of 2, the distance is 5 and the result (1.2, 1.6). A
    // negative limit moves away from the target.
    return {current.x + d.x / dist * maxDistance, current.y + d.y / dist * maxDistance};
  }

  constexpr Vector2& operator+=(Vector2 o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  constexpr Vector2& operator-=(Vector2 o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  constexpr Vector2& operator*=(float s) {
    x *= s;
    y *= s;
    return *this;
  }
  // The divisor is not checked; under IEEE arithmetic zero gives infinities or NaN, not an
  // exception.
  constexpr Vector2& operator/=(float s) {
    x /= s;
    y /= s;
    return *this;
  }
};

constexpr Vector2 operator+(Vector2 a, Vector2 b) {
  return {a.x + b.x, a.y + b.y};
}
constexpr Vector2 operator-(Vector2 a, Vector2 b) {
  return {a.x - b.x, a.y - b.y};
}
constexpr Vector2 operator-(Vector2 a) {
  return {-a.x, -a.y};
}
constexpr Vector2 operator+(Vector2 a) {
  return a;
}
constexpr Vector2 operator*(Vector2 a, float s) {
  return {a.x * s, a.y * s};
}
constexpr Vector2 operator*(float s, Vector2 a) {
  return {a.x * s, a.y * s};
}
constexpr Vector2 operator/(Vector2 a, float s) {
  return {a.x / s, a.y / s};
}
// Exact comparison, fit for values that were assigned rather than computed; use ApproxEqual after
// arithmetic.
constexpr bool operator==(Vector2 a, Vector2 b) {
  return a.x == b.x && a.y == b.y;
}
constexpr bool operator!=(Vector2 a, Vector2 b) {
  return !(a == b);
}

inline bool ApproxEqual(Vector2 a, Vector2 b, float eps = 1e-5f) {
  return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps;
}

// The free functions from here on forward to the static members, so the behaviour is defined in
// one place.
constexpr float Dot(Vector2 a, Vector2 b) {
  return Vector2::Dot(a, b);
}
inline float Distance(Vector2 a, Vector2 b) {
  return Vector2::Distance(a, b);
}
constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) {
  return Vector2::Lerp(a, b, t);
}
constexpr Vector2 Scale(Vector2 a, Vector2 b) {
  return Vector2::Scale(a, b);
}
constexpr Vector2 Min(Vector2 a, Vector2 b) {
  return Vector2::Min(a, b);
}
constexpr Vector2 Max(Vector2 a, Vector2 b) {
  return Vector2::Max(a, b);
}

}  // namespace engine
