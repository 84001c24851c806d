// The per-particle arithmetic of the UI particle mesh: a particle's colour as its 8-bit
// channels give it, and the sine and cosine of its rotation, one at a time or four at once.
// The four-wide forms give every lane exactly what the one-at-a-time forms give (the same
// operations in the same order), so a mesh does not depend on how its particles were grouped.
#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/math/color.h"
#include "engine/render/particle_system.h"

namespace host::particle_quads {

// Four floats in one register where the compiler has them (SSE, NEON), else four floats
// handled one by one; each lane rounds exactly as the same operation on one float does.
using Float4 = float __attribute__((vector_size(16)));
using Int4 = int __attribute__((vector_size(16)));
using UInt4 = std::uint32_t __attribute__((vector_size(16)));

// The colour as the particle's 8-bit channels give it (r, g, b, a in the lanes), all four
// channels at once. It stays in one register to be stored as each corner's colour.
[[gnu::always_inline]] inline Float4 Quantized(const engine::Color& c) {
  static_assert(sizeof(engine::Color) == sizeof(Float4));
  Float4 v;
  std::memcpy(&v, &c, sizeof v);
  const Float4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
  const Float4 one = {1.0f, 1.0f, 1.0f, 1.0f};
  // NaN fails both comparisons and ends as 0.
  v = v > zero ? v : zero;
  v = v < one ? v : one;
  const Int4 byte = __builtin_convertvector(v * 255.0f + 0.5f, Int4);
  return __builtin_convertvector(byte, Float4) * (1.0f / 255.0f);
}

// sin and cos of x (within a quarter turn of 0) turned on by `quarters` quarter turns, for
// one float (F float, U std::uint32_t) or four lanes (Float4, UInt4) from the same text, so
// the one-at-a-time and four-wide forms do the same operations in the same order.
template <class F, class U>
[[gnu::always_inline]] inline void TurnByQuarters(F x, U quarters, F& sinA, F& cosA) {
  // Two short series, exact to float precision within [-45, 45] degrees, evaluated in pairs
  // of powers (Estrin's scheme) rather than one long chain so that the multiplications
  // overlap.
  const F x2 = x * x;
  const F x4 = x2 * x2;
  const F x8 = x4 * x4;
  const F s = x * ((1.0f - 1.6666667e-1f * x2) + x4 * (8.3333333e-3f - 1.9841270e-4f * x2) +
                   x8 * 2.7557319e-6f);
  const F c = (1.0f - 0.5f * x2) + x4 * (4.1666667e-2f - 1.3888889e-3f * x2) + x8 * 2.4801587e-5f;
  // The quarter turn swaps sine and cosine (odd quarters) and sets their signs, chosen on the
  // bits rather than by a branch: the quarter of a random rotation is not predictable.
  const U quarter = quarters & 3u;
  const auto sBits = std::bit_cast<U>(s);
  const auto cBits = std::bit_cast<U>(c);
  const U swap = 0u - (quarter & 1u);
  const U sinSign = (quarter & 2u) << 30;                     // quarters 2 and 3
  const U cosSign = ((quarter ^ (quarter >> 1)) & 1u) << 31;  // quarters 1 and 2
  sinA = std::bit_cast<F>(((sBits & ~swap) | (cBits & swap)) ^ sinSign);
  cosA = std::bit_cast<F>(((cBits & ~swap) | (sBits & swap)) ^ cosSign);
}

inline constexpr float kMinusDeg2Rad = -3.14159265358979323846f / 180.0f;

// sin and cos of a = -degrees * pi / 180. The angle is brought into [-45, 45] degrees around
// the nearest quarter turn, where the series of TurnByQuarters are exact to float precision,
// so a quarter turn gives exact 0 and 1 (a library sincos costs more than the rest of a quad).
[[gnu::always_inline]] inline void SinCosOfTurn(float degrees, float& sinA, float& cosA) {
  if (degrees == 0.0f) {
    sinA = 0.0f;
    cosA = 1.0f;
    return;
  }
  if (!(std::fabs(degrees) < 1e7f)) {  // too large for whole quarter turns, or not finite
    const float a = degrees * kMinusDeg2Rad;
    sinA = std::sin(a);
    cosA = std::cos(a);
    return;
  }
  const float a = -degrees;
  // Rounded to the nearest quarter turn by hand: the library's rounding is a call here.
  const float q = a * (1.0f / 90.0f);
  const int whole = static_cast<int>(q + std::copysign(0.5f, q));
  const float turns = static_cast<float>(whole);
  const float x = (a - turns * 90.0f) * (3.14159265358979323846f / 180.0f);
  TurnByQuarters(x, static_cast<std::uint32_t>(whole), sinA, cosA);
}

// SinCosOfTurn of four rotations at once, each lane to the bit as SinCosOfTurn gives it: the
// same operations in the same order, four lanes wide, so that the long chain of one
// rotation's series no longer holds up the quads of the next.
[[gnu::always_inline]] inline void SinCosOfTurns(Float4 degrees, float* sines, float* cosines) {
  const UInt4 signBit = {0x80000000u, 0x80000000u, 0x80000000u, 0x80000000u};
  const Float4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
  const Float4 one = {1.0f, 1.0f, 1.0f, 1.0f};
  const Float4 magnitude = std::bit_cast<Float4>(std::bit_cast<UInt4>(degrees) & ~signBit);
  const Float4 limit = {1e7f, 1e7f, 1e7f, 1e7f};
  const auto series = magnitude < limit;  // all ones where the series applies (NaN fails)
  // A lane the series does not cover runs it on 0 (finite, in range) and is replaced below.
  const Float4 a = series ? -degrees : zero;
  const Float4 q = a * (1.0f / 90.0f);
  const Float4 half = {0.5f, 0.5f, 0.5f, 0.5f};
  const Float4 signedHalf =
      std::bit_cast<Float4>((std::bit_cast<UInt4>(q) & signBit) | std::bit_cast<UInt4>(half));
  const Int4 whole = __builtin_convertvector(q + signedHalf, Int4);
  const Float4 turns = __builtin_convertvector(whole, Float4);
  const Float4 x = (a - turns * 90.0f) * (3.14159265358979323846f / 180.0f);
  Float4 sinA;
  Float4 cosA;
  TurnByQuarters(x, std::bit_cast<UInt4>(whole), sinA, cosA);
  const auto still = degrees == zero;
  sinA = still ? zero : sinA;
  cosA = still ? one : cosA;
  std::memcpy(sines, &sinA, sizeof sinA);
  std::memcpy(cosines, &cosA, sizeof cosA);
  if (!(series[0] & series[1] & series[2] & series[3])) {
    for (int lane = 0; lane < 4; ++lane) {
      if (!series[lane]) {
        SinCosOfTurn(degrees[lane], sines[lane], cosines[lane]);
      }
    }
  }
}

// The sines and cosines of the rotations of `count` particles (at most kTurnBlock).
inline constexpr std::size_t kTurnBlock = 64;
[[gnu::always_inline]] inline void TurnsOf(const engine::Particle* particles, std::size_t count,
                                           float* sines, float* cosines) {
  std::size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    const Float4 degrees = {particles[i].rotation, particles[i + 1].rotation,
                            particles[i + 2].rotation, particles[i + 3].rotation};
    SinCosOfTurns(degrees, sines + i, cosines + i);
  }
  for (; i < count; ++i) {
    SinCosOfTurn(particles[i].rotation, sines[i], cosines[i]);
  }
}

}  // namespace host::particle_quads
