/*
 * Turns the carried frame time into whole blocks, each passed through refill, the mixer and the
 * peak meter and, if asked, appended to the capture.
 */
#include "engine/audio/null_audio_device.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/mixer.h"

namespace engine {

NullAudioDevice::NullAudioDevice() : m_Block(static_cast<std::size_t>(kBlockFrames) * 2) {}

void NullAudioDevice::RenderCarry(const std::function<void()>& refill) {
  auto frames = static_cast<std::int64_t>(std::floor(m_Carry + kCarryTolerance));
  // The tolerance can leave the carry just below zero: 0.9999999995 renders one frame and leaves
  // -5e-10, so no time is gained.
  m_Carry -= static_cast<double>(frames);
  while (frames > 0) {
    const int block = static_cast<int>(std::min<std::int64_t>(frames, kBlockFrames));
    if (refill) {
      refill();
    }
    m_Mixer->Render(m_Block.data(), block);
    const auto end = m_Block.begin() + static_cast<std::ptrdiff_t>(block) * 2;
    for (auto it = m_Block.begin(); it != end; ++it) {
      m_Peak = std::max(m_Peak, std::fabs(*it));
    }
    if (m_Capture) {
      m_Captured.insert(m_Captured.end(), m_Block.begin(), end);
    }
    m_Rendered += block;
    frames -= block;
  }
}

}  // namespace engine
