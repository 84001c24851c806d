/*
 * Computes easing curves as plain functions of t with no shared state. Ease picks the formula by
 * type; the power, bounce and elastic families go through helpers, and the rest are written out in
 * the switch. The InOut forms use half-size curves that pass through 0.5 at t = 0.5. The input is
 * not clamped in general, so Linear passes t = 1.2 straight through.
 */
#include "engine/tween/ease.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTwoPi = 2.0f * kPi;

float Pow(float t, int n) {
  float r = 1.0f;
  for (int i = 0; i < n; ++i) {
    r *= t;
  }
  return r;
}

float InPow(float t, int n) {
  return Pow(t, n);
}
float OutPow(float t, int n) {
  return 1.0f - Pow(1.0f - t, n);
}
float InOutPow(float t, int n) {
  // Pow(2, n - 1) makes the first half reach 0.5 at the middle: for n = 2, t = 0.25 gives 2 *
  // 0.0625 = 0.125, and t = 0.75 gives 0.875.
  return t < 0.5f ? Pow(2.0f, n - 1) * Pow(t, n) : 1.0f - Pow(-2.0f * t + 2.0f, n) / 2.0f;
}

float OutBounce(float t) {
  constexpr float n = 7.5625f;
  constexpr float d = 2.75f;
  if (t < 1.0f / d) {
    return n * t * t;
  }
  if (t < 2.0f / d) {
    // Each later piece is a parabola shifted to its lowest point; the pieces meet at 1, as at t =
    // 2 / 2.75, where 7.5625 * (0.5 / 2.75)^2 + 0.75 = 1.
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// The phase shift that makes an elastic curve with amplitude a and period p pass through its
// end points.
float ElasticShift(float& a, float p) {
  // The amplitude is passed by reference so that the caller also computes with the raised value;
  // at exactly 1 the formula below gives the same p / 4.
  if (a < 1.0f) {
    a = 1.0f;
    return p / 4.0f;
  }
  return p / kTwoPi * std::asin(1.0f / a);
}

float InElastic(float t, float a, float p) {
  // The end points are returned directly because the formula can still be up to a / 1024 away from
  // 0 at t = 0.
  if (t <= 0.0f || t >= 1.0f) {
    return t <= 0.0f ? 0.0f : 1.0f;
  }
  const float s = ElasticShift(a, p);
  t -= 1.0f;
  return -(a * std::exp2(10.0f * t) * std::sin((t - s) * kTwoPi / p));
}

float OutElastic(float t, float a, float p) {
  if (t <= 0.0f || t >= 1.0f) {
    return t <= 0.0f ? 0.0f : 1.0f;
  }
  const float s = ElasticShift(a, p);
  return a * std::exp2(-10.0f * t) * std::sin((t - s) * kTwoPi / p) + 1.0f;
}

float InOutElastic(float t, float a, float p) {
  if (t <= 0.0f || t >= 1.0f) {
    return t <= 0.0f ? 0.0f : 1.0f;
  }
  const float s = ElasticShift(a, p);
  t = 2.0f * t - 1.0f;
  const float wave = std::sin((t - s) * kTwoPi / p);
  if (t < 0.0f) {
    return -0.5f * a * std::exp2(10.0f * t) * wave;
  }
  return 0.5f * a * std::exp2(-10.0f * t) * wave + 1.0f;
}

}  // namespace

float Ease(EaseType type, float t, float overshootOrAmplitude, float period) {
  const float s = overshootOrAmplitude;
  switch (type) {
    case EaseType::Linear:
      return t;
    case EaseType::InSine:
      return 1.0f - std::cos(t * kPi / 2.0f);
    case EaseType::OutSine:
      return std::sin(t * kPi / 2.0f);
    case EaseType::InOutSine:
      return -(std::cos(kPi * t) - 1.0f) / 2.0f;
    case EaseType::InQuad:
      return InPow(t, 2);
    case EaseType::Unset:
    case EaseType::OutQuad:
      return OutPow(t, 2);
    case EaseType::InOutQuad:
      return InOutPow(t, 2);
    case EaseType::InCubic:
      return InPow(t, 3);
    case EaseType::OutCubic:
      return OutPow(t, 3);
    case EaseType::InOutCubic:
      return InOutPow(t, 3);
    case EaseType::InQuart:
      return InPow(t, 4);
    case EaseType::OutQuart:
      return OutPow(t, 4);
    case EaseType::InOutQuart:
      return InOutPow(t, 4);
    case EaseType::InQuint:
      return InPow(t, 5);
    case EaseType::OutQuint:
      return OutPow(t, 5);
    case EaseType::InOutQuint:
      return InOutPow(t, 5);
    case EaseType::InExpo:
      // Without the test, t = 0 would give 2^-10, about 0.001, instead of 0.
      return t <= 0.0f ? 0.0f : std::exp2(10.0f * t - 10.0f);
    case EaseType::OutExpo:
      return t >= 1.0f ? 1.0f : 1.0f - std::exp2(-10.0f * t);
    case EaseType::InOutExpo:
      if (t <= 0.0f || t >= 1.0f) {
        return t <= 0.0f ? 0.0f : 1.0f;
      }
      return t < 0.5f ? std::exp2(20.0f * t - 10.0f) / 2.0f
                      : (2.0f - std::exp2(-20.0f * t + 10.0f)) / 2.0f;
    case EaseType::InCirc:
      // The max keeps a t slightly above 1 from producing a NaN.
      return 1.0f - std::sqrt(std::max(0.0f, 1.0f - t * t));
    case EaseType::OutCirc:
      return std::sqrt(std::max(0.0f, 1.0f - (t - 1.0f) * (t - 1.0f)));
    case EaseType::InOutCirc:
      return t < 0.5f ? (1.0f - std::sqrt(std::max(0.0f, 1.0f - 4.0f * t * t))) / 2.0f
                      : (std::sqrt(std::max(0.0f, 1.0f - Pow(-2.0f * t + 2.0f, 2))) + 1.0f) / 2.0f;
    case EaseType::InBack:
      // Negative while 0 < t < s / (s + 1), about 0.63 for the default overshoot, which is the
      // pull back before the start.
      return t * t * ((s + 1.0f) * t - s);
    case EaseType::OutBack: {
      const float u = t - 1.0f;
      return 1.0f + u * u * ((s + 1.0f) * u + s);
    }
    case EaseType::InOutBack: {
      const float s2 = s * 1.525f;
      // Both halves yield 0.5 at the middle whatever s2 is, since its terms cancel at u = 1 and u
      // = -1.
      if (t < 0.5f) {
        const float u = 2.0f * t;
        return u * u * ((s2 + 1.0f) * u - s2) / 2.0f;
      }
      const float u = 2.0f * t - 2.0f;
      return (u * u * ((s2 + 1.0f) * u + s2) + 2.0f) / 2.0f;
    }
    case EaseType::InElastic:
      return InElastic(t, s, period > 0.0f ? period : 0.3f);
    case EaseType::OutElastic:
      return OutElastic(t, s, period > 0.0f ? period : 0.3f);
    case EaseType::InOutElastic:
      return InOutElastic(t, s, period > 0.0f ? period : 0.45f);
    case EaseType::InBounce:
      return 1.0f - OutBounce(1.0f - t);
    case EaseType::OutBounce:
      return OutBounce(t);
    case EaseType::InOutBounce:
      return t < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * t)) / 2.0f
                      : (1.0f + OutBounce(2.0f * t - 1.0f)) / 2.0f;
  }
  // Reached only by a value that is no listed enumerator; it then acts as Linear.
  return t;
}

}  // namespace engine
