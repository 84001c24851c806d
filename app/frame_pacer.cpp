#include "app/frame_pacer.h"

#include <algorithm>
#include <thread>

namespace app {

FramePacer::FramePacer(int frameRate, std::optional<double> fixedDt, bool fast)
    : m_TargetSeconds(fixedDt ? *fixedDt : 1.0 / std::max(frameRate, 1)),
      m_FixedDt(fixedDt),
      m_Fast(fast) {}

double FramePacer::BeginFrame() {
  m_FrameStart = Clock::now();
  double dt = m_TargetSeconds;
  if (!m_FixedDt && !m_First) {
    dt = std::chrono::duration<double>(m_FrameStart - m_LastFrameStart).count();
    dt = std::clamp(dt, 0.0, kMaxRealDelta);
  }
  m_First = false;
  m_LastFrameStart = m_FrameStart;
  return dt;
}

void FramePacer::EndFrame() {
  if (m_Fast) {
    return;
  }
  const auto deadline = m_FrameStart + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(m_TargetSeconds));
  std::this_thread::sleep_until(deadline);
}

}  // namespace app
