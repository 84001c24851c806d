// Value types of the particle system: ranges that give a constant or a random value between two,
// piecewise-linear curves and colour gradients over a particle's life, bursts, and the small
// random generator that makes a system's particles the same for the same seed.
//
// Scene files write a range as a record {"min": a, "max": b} (equal ends for a constant), a
// curve as {"keys": [{"time": t, "value": v}, ...]} and a gradient as
// {"keys": [{"time": t, "color": c}, ...]}; keys are kept in time order.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/reflector.h"
#include "engine/math/color.h"

namespace engine {

// A deterministic generator (xorshift32 with a mixed seed): the same seed gives the same
// sequence on every platform, unlike the standard library's distributions.
class ParticleRandom {
 public:
  explicit ParticleRandom(std::uint32_t seed = 0) { Seed(seed); }
  void Seed(std::uint32_t seed);
  std::uint32_t Next();
  // A float in [0, 1).
  float Value() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }
  float Range(float min, float max) { return min + (max - min) * Value(); }

 private:
  std::uint32_t m_State = 1;
};

// A constant (min == max) or a value chosen at random between min and max.
struct ParticleRange {
  float min = 0.0f;
  float max = 0.0f;

  static ParticleRange Constant(float v) { return {v, v}; }
  bool isConstant() const { return min == max; }
  float Pick(ParticleRandom& random) const { return isConstant() ? min : random.Range(min, max); }
  void Reflect(Reflector& r) {
    r.Field("min", min);
    r.Field("max", max);
  }
  friend bool operator==(const ParticleRange&, const ParticleRange&) = default;
};

// A colour constant (min == max) or one chosen between two colours (one random blend factor).
struct ColorRange {
  Color min = Color::White();
  Color max = Color::White();

  static ColorRange Constant(Color c) { return {c, c}; }
  Color Pick(ParticleRandom& random) const {
    return min == max ? min : Color::LerpUnclamped(min, max, random.Value());
  }
  void Reflect(Reflector& r) {
    r.Field("min", min);
    r.Field("max", max);
  }
  friend bool operator==(const ColorRange&, const ColorRange&) = default;
};

struct CurveKey {
  float time = 0.0f;
  float value = 0.0f;
  void Reflect(Reflector& r) {
    r.Field("time", time);
    r.Field("value", value);
  }
  friend bool operator==(const CurveKey&, const CurveKey&) = default;
};

// A value over the normalised life 0..1: straight lines between keys, flat before the first
// and after the last; with no key at all it is 1 everywhere (a neutral multiplier).
struct ParticleCurve {
  std::vector<CurveKey> keys;

  static ParticleCurve Linear(float from, float to) { return {{{0.0f, from}, {1.0f, to}}}; }
  float Evaluate(float t) const;
  // Puts the keys in time order (scene files and scripts may give them in any order).
  void Sort();
  void Reflect(Reflector& r);
  friend bool operator==(const ParticleCurve&, const ParticleCurve&) = default;
};

struct GradientKey {
  float time = 0.0f;
  Color color = Color::White();
  void Reflect(Reflector& r) {
    r.Field("time", time);
    r.Field("color", color);
  }
  friend bool operator==(const GradientKey&, const GradientKey&) = default;
};

// A colour over the normalised life 0..1, like ParticleCurve; white with no key.
struct ParticleGradient {
  std::vector<GradientKey> keys;

  Color Evaluate(float t) const;
  void Sort();
  void Reflect(Reflector& r);
  friend bool operator==(const ParticleGradient&, const ParticleGradient&) = default;
};

// `count` particles at `time` seconds into each cycle of the system; `cycles` times (0: every
// cycle of a looping system, for ever) every `interval` seconds.
struct ParticleBurst {
  float time = 0.0f;
  int count = 30;
  int cycles = 1;
  float interval = 0.01f;
  void Reflect(Reflector& r) {
    r.Field("time", time);
    r.Field("count", count);
    r.Field("cycles", cycles);
    r.Field("interval", interval);
  }
  friend bool operator==(const ParticleBurst&, const ParticleBurst&) = default;
};

}  // namespace engine
