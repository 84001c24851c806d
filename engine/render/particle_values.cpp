/*
 * Supplies repeatable random numbers and the lookup of values over a particle's life. Curves and
 * gradients share EvaluateKeys and differ only in the neutral value and the blend. That search
 * relies on keys in time order, so both Reflect setters sort after assigning; code that fills keys
 * directly has to call Sort before Evaluate.
 */
#include "engine/render/particle_values.h"

#include <algorithm>

namespace engine {

void ParticleRandom::Seed(std::uint32_t seed) {
  // splitmix-style mixing, so that neighbouring seeds start far apart; xorshift needs a
  // state other than 0.
  std::uint32_t z = seed + 0x9E3779B9u;
  z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
  z = (z ^ (z >> 13)) * 0xC2B2AE35u;
  z ^= z >> 16;
  m_State = z != 0 ? z : 0x6D2B79F5u;
}

std::uint32_t ParticleRandom::Next() {
  std::uint32_t x = m_State;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  m_State = x;
  return x;
}

namespace {

template <class Key, class Value, class Lerp>
Value EvaluateKeys(const std::vector<Key>& keys, float t, Value neutral, Value Key::*value,
                   Lerp lerp) {
  if (keys.empty()) {
    return neutral;
  }
  if (!(t > keys.front().time)) {  // also NaN
    return keys.front().*value;
  }
  if (t >= keys.back().time) {
    return keys.back().*value;
  }
  // Finds the first key later than t. The early returns above leave t between the first and last
  // key, so next is neither begin nor end and next - 1 is valid. Keys (0, 2) and (1, 4) at t =
  // 0.25 give 2 + 2 × 0.25 = 2.5.
  auto next = std::upper_bound(keys.begin(), keys.end(), t,
                               [](float x, const Key& k) { return x < k.time; });
  const Key& b = *next;
  const Key& a = *(next - 1);
  const float span = b.time - a.time;
  return span > 0.0f ? lerp(a.*value, b.*value, (t - a.time) / span) : b.*value;
}

template <class Key>
void SortKeys(std::vector<Key>& keys) {
  // Stable, so keys with equal times keep their given order and can form a step: with values 1
  // then 3 at 0.5, evaluating at 0.5 gives 3.
  std::stable_sort(keys.begin(), keys.end(),
                   [](const Key& a, const Key& b) { return a.time < b.time; });
}

}  // namespace

float ParticleCurve::Evaluate(float t) const {
  return EvaluateKeys(keys, t, 1.0f, &CurveKey::value,
                      [](float a, float b, float f) { return a + (b - a) * f; });
}

void ParticleCurve::Sort() {
  SortKeys(keys);
}

void ParticleCurve::Reflect(Reflector& r) {
  r.Property(
      "keys", [this] { return keys; },
      [this](std::vector<CurveKey> k) {
        keys = std::move(k);
        Sort();
      });
}

Color ParticleGradient::Evaluate(float t) const {
  return EvaluateKeys(keys, t, Color::White(), &GradientKey::color,
                      [](Color a, Color b, float f) { return Color::LerpUnclamped(a, b, f); });
}

void ParticleGradient::Sort() {
  SortKeys(keys);
}

void ParticleGradient::Reflect(Reflector& r) {
  r.Property(
      "keys", [this] { return keys; },
      [this](std::vector<GradientKey> k) {
        keys = std::move(k);
        Sort();
      });
}

}  // namespace engine
