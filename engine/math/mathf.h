// Scalar helpers for game code: clamping, interpolation, angle wrapping and tolerant compares.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::mathf {

constexpr float PI = 3.14159265358979323846f;
constexpr float Deg2Rad = PI / 180.0f;
constexpr float Rad2Deg = 180.0f / PI;
// Smallest step between 1 and the next float; Approximately scales tolerances from it.
constexpr float Epsilon = std::numeric_limits<float>::epsilon();
constexpr float Infinity = std::numeric_limits<float>::infinity();

template <typename T>
constexpr T Clamp(T value, T min, T max) {
  return value < min ? min : (value > max ? max : value);
}

constexpr float Clamp01(float value) {
  return Clamp(value, 0.0f, 1.0f);
}

constexpr float LerpUnclamped(float a, float b, float t) {
  return a + (b - a) * t;
}

// Interpolates from a to b, with t clamped to [0, 1].
constexpr float Lerp(float a, float b, float t) {
  return LerpUnclamped(a, b, Clamp01(t));
}

// Where value lies between a and b as a fraction in [0, 1]; 0 when a == b.
constexpr float InverseLerp(float a, float b, float value) {
  return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
}

// Moves current towards target by at most maxDelta, never overshooting.
inline float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) {
    return target;
  }
  return current + (target > current ? maxDelta : -maxDelta);
}

// Wraps t into [0, length); length must be positive.
inline float Repeat(float t, float length) {
  return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

// Bounces t back and forth between 0 and length.
inline float PingPong(float t, float length) {
  return length - std::fabs(Repeat(t, length * 2.0f) - length);
}

// Shortest signed difference between two angles in degrees, in (-180, 180].
inline float DeltaAngle(float current, float target) {
  float delta = Repeat(target - current, 360.0f);
  if (delta > 180.0f) {
    delta -= 360.0f;
  }
  return delta;
}

// Interpolates angles in degrees the short way round, t clamped to [0, 1].
inline float LerpAngle(float a, float b, float t) {
  return a + DeltaAngle(a, b) * Clamp01(t);
}

// True when a and b differ by no more than float rounding at their magnitude.
inline bool Approximately(float a, float b) {
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}

// Hermite interpolation from `from` to `to`: eases in and out, t clamped to [0, 1].
constexpr float SmoothStep(float from, float to, float t) {
  t = Clamp01(t);
  t = -2.0f * t * t * t + 3.0f * t * t;
  return to * t + from * (1.0f - t);
}

// 1 for zero and positive values, -1 for negative ones.
constexpr float Sign(float f) {
  return f >= 0.0f ? 1.0f : -1.0f;
}

}  // namespace engine::mathf
