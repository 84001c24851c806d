// ParticleSheetSampler: the texture-sheet frame of many particles in a row, for a mesh
// rebuild that reads one frame per particle. The layout is taken once (tiles within the sheet
// limits, the frame count, one frame's size, a multiplier that replaces the division by the
// tile count), and the frame-over-time curve is read from the segment the previous particle
// used whenever the next age falls in it as well, so the curve is not searched per particle.
// The particle system's own TextureSheetFrame reads its frames through the same code.
//
// The sampler reads the curve's keys where the module keeps them: it must not outlive the
// module, and the keys must stay as they are while it is used. Making one costs a pass over
// the keys and allocates nothing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/math/vector2.h"
#include "engine/render/particle_modules.h"

namespace engine {

class ParticleSheetSampler {
 public:
  explicit ParticleSheetSampler(const ParticleTextureSheetAnimationModule& sheet);

  // False when the animation is off: every particle shows frame 0 then.
  bool enabled() const { return m_Frames > 0; }
  // Tiles X × tiles Y, or 0 when the animation is off.
  int frames() const { return m_Frames; }
  int tilesX() const { return m_TilesX; }
  // 1 / tiles X, 1 / tiles Y, or (0, 0) when the animation is off.
  Vector2 frameSize() const { return m_FrameSize; }

  // The frame a particle of this normalised age shows: the curve at the age repeated
  // cycleCount times (wrapped into [0, 1)), as a frame of the whole sheet or of the chosen
  // row. Always within 0..frames() - 1 (0 when off), even for curves with values that are
  // not finite.
  int Frame(float normalizedAge) {
    if (m_Frames <= 0) {
      return 0;
    }
    const float v = Clamp01(Curve(Wrap01(normalizedAge * m_Cycles)));
    int frame = 0;
    if (m_SingleRow) {
      frame = std::min(static_cast<int>(v * m_TilesXf), m_TilesX - 1) + m_RowStart;
    } else {
      frame = static_cast<int>(v * m_Framesf);
    }
    // v is at most 1, so the frame is at most `frames` (the end of the last one, which wraps
    // to the first).
    return frame < m_Frames ? frame : 0;
  }

  // The column and row (counted upward from v = 0) of a frame within 0..frames() - 1.
  void Cell(int frame, int& column, int& row) const {
    // frame < 2^20 and tiles X <= 2^10, so the product keeps the exact quotient.
    row = static_cast<int>((static_cast<std::uint64_t>(frame) * m_RowMultiplier) >> 32);
    column = frame - row * m_TilesX;
  }

  // The curve at t, as ParticleCurve::Evaluate gives it.
  float Curve(float t) {
    const CurveKey* k = m_Keys;
    if (m_KeyCount == 0) {
      return 1.0f;
    }
    if (!(t > k[0].time)) {  // also NaN
      return k[0].value;
    }
    if (t >= k[m_KeyCount - 1].time) {
      return k[m_KeyCount - 1].value;
    }
    // Here there are at least two keys and t lies strictly inside them.
    if (!(m_Sorted && m_SegmentStart <= t && t < m_SegmentEnd)) {
      return FindSegment(t);
    }
    // Within a cached segment the span is positive. A division by a power of two is the
    // multiplication by its reciprocal, to the bit; the default curve (0 to 1) has span 1.
    const float along = t - m_SegmentStart;
    const float f = m_SpanReciprocal != 0.0f ? along * m_SpanReciprocal : along / m_Span;
    return m_SegmentValue + m_SegmentRise * f;
  }

 private:
  // x - floor(x) for a finite x (0 otherwise), without the library call floor is at this
  // optimisation level.
  static float Wrap01(float x) {
    if (!(x > -8388608.0f && x < 8388608.0f)) {  // NaN, infinite, or whole already
      return 0.0f;
    }
    float whole = static_cast<float>(static_cast<int>(x));
    if (whole > x) {
      whole -= 1.0f;
    }
    return x - whole;
  }
  // NaN fails both comparisons and ends as 0.
  static float Clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

  // Searches the segment of t (strictly inside the keys), keeps it for the next look-up when
  // it has a positive span, and gives the curve there.
  float FindSegment(float t);

  const CurveKey* m_Keys = nullptr;
  std::size_t m_KeyCount = 0;
  // The segment the last look-up used (none yet: an empty range); only trusted when the keys
  // are in time order (the search of an unordered list is what decides there).
  bool m_Sorted = true;
  float m_SegmentStart = 0.0f;
  float m_SegmentEnd = 0.0f;
  float m_SegmentValue = 0.0f;
  float m_SegmentRise = 0.0f;  // end value - start value
  float m_Span = 1.0f;
  float m_SpanReciprocal = 0.0f;  // 1 / span when the span is a power of two, else 0
  bool m_SingleRow = false;
  int m_Frames = 0;
  int m_TilesX = 1;
  int m_RowStart = 0;  // row index × tiles X for a single-row animation
  float m_Framesf = 0.0f;
  float m_TilesXf = 1.0f;
  float m_Cycles = 1.0f;
  std::uint64_t m_RowMultiplier = 0;
  Vector2 m_FrameSize{0.0f, 0.0f};
};

}  // namespace engine
