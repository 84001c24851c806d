#include "app/frame_pacer.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace app {

namespace {

bool UsableFixedDt(std::optional<double> dt) {
  return dt && std::isfinite(*dt) && *dt > 0.0 && *dt <= FramePacer::kMaxFixedDt;
}

}  // namespace

FramePacer::FramePacer(int frameRate, std::optional<double> fixedDt, bool fast,
                       std::function<bool()> stopRequested)
    : m_TargetSeconds(UsableFixedDt(fixedDt) ? *fixedDt : 1.0 / std::clamp(frameRate, 1, 1000)),
      m_FixedDt(UsableFixedDt(fixedDt) ? fixedDt : std::nullopt),
      m_Fast(fast),
      m_StopRequested(std::move(stopRequested)) {}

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
  while (Clock::now() < deadline && !(m_StopRequested && m_StopRequested())) {
    std::this_thread::sleep_until(std::min(deadline, Clock::now() + kSleepSlice));
  }
}

}  // namespace app
