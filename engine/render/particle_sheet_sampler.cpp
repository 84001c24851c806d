#include "engine/render/particle_sheet_sampler.h"

#include <bit>

namespace engine {
namespace {

// 1 / x when x is a power of two whose reciprocal is a normal float (then multiplying by it
// rounds exactly as dividing by x does), else 0.
float PowerOfTwoReciprocal(float x) {
  const auto bits = std::bit_cast<std::uint32_t>(x);
  const std::uint32_t exponent = bits >> 23;  // x is positive: no sign bit
  constexpr std::uint32_t kBias = 127;
  if ((bits & 0x7FFFFFu) != 0 || exponent < kBias - 100 || exponent > kBias + 100) {
    return 0.0f;
  }
  return 1.0f / x;
}

}  // namespace

ParticleSheetSampler::ParticleSheetSampler(const ParticleTextureSheetAnimationModule& sheet) {
  const std::vector<CurveKey>& keys = sheet.frameOverTime.keys;
  m_Keys = keys.data();
  m_KeyCount = keys.size();
  m_Sorted = std::is_sorted(keys.begin(), keys.end(),
                            [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
  if (!sheet.enabled) {
    return;
  }
  constexpr int kMaxTiles = ParticleTextureSheetAnimationModule::kMaxTiles;
  const int tilesX = std::clamp(sheet.numTilesX, 1, kMaxTiles);
  const int tilesY = std::clamp(sheet.numTilesY, 1, kMaxTiles);
  m_Frames = tilesX * tilesY;
  m_TilesX = tilesX;
  m_Framesf = static_cast<float>(m_Frames);
  m_TilesXf = static_cast<float>(tilesX);
  m_FrameSize = {1.0f / static_cast<float>(tilesX), 1.0f / static_cast<float>(tilesY)};
  // floor(2^32 / tiles X) + 1: (frame × this) >> 32 is frame / tiles X for every frame of a
  // sheet within the tile limits.
  m_RowMultiplier = (std::uint64_t{1} << 32) / static_cast<std::uint64_t>(tilesX) + 1;
  m_Cycles = sheet.cycleCount;
  m_SingleRow = sheet.animation == TextureSheetAnimationType::SingleRow;
  if (m_SingleRow) {
    m_RowStart = std::clamp(sheet.rowIndex, 0, tilesY - 1) * tilesX;
  }
}

float ParticleSheetSampler::FindSegment(float t) {
  const CurveKey* k = m_Keys;
  const CurveKey* next = std::upper_bound(
      k, k + m_KeyCount, t, [](float x, const CurveKey& key) { return x < key.time; });
  const CurveKey& a = *(next - 1);
  const CurveKey& b = *next;
  const float span = b.time - a.time;
  if (!(span > 0.0f)) {
    return b.value;
  }
  m_SegmentStart = a.time;
  m_SegmentEnd = b.time;
  m_SegmentValue = a.value;
  m_SegmentRise = b.value - a.value;
  m_Span = span;
  m_SpanReciprocal = PowerOfTwoReciprocal(span);
  const float f = m_SpanReciprocal != 0.0f ? (t - a.time) * m_SpanReciprocal : (t - a.time) / span;
  return m_SegmentValue + m_SegmentRise * f;
}

}  // namespace engine
