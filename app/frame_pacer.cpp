#include "app/frame_pacer.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "engine/net/web_request.h"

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
  if (m_Fast && m_FixedDt) {
    return *m_FixedDt;  // neither measured nor paced: the clock is not needed
  }
  // A paced frame starts where the last one's wait ended: that read serves both.
  m_FrameStart = m_WaitEnd ? *m_WaitEnd : Clock::now();
  m_WaitEnd.reset();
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
  // The network is served while the frame waits, so a response that arrives meanwhile is
  // taken (and a download list's next request sent) at once rather than at the next frame.
  Clock::time_point now = Clock::now();
  while (now < deadline && !(m_StopRequested && m_StopRequested())) {
    engine::WebRequest::ServeUntil(std::min(deadline, now + kSleepSlice));
    now = Clock::now();
  }
  m_WaitEnd = now;
}

}  // namespace app
