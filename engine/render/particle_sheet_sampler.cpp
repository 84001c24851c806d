#include "engine/render/particle_sheet_sampler.h"

namespace engine {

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

}  // namespace engine
