#include "host/util/performance_panel.h"

#include <cmath>

#include "engine/gui/gui.h"
#include "engine/loop/time.h"

namespace host {
namespace {

constexpr float kTimerSlack = 1e-5f;

}  // namespace

void CVeltrixPerformancePanel::Start() {
  m_FpsTimer = m_CalculateInterval;
}

void CVeltrixPerformancePanel::Update() {
  const auto dt = static_cast<float>(engine::Time::deltaTime());
  m_TotalFrameCount += 1;
  m_TotalTime += dt;
  m_FpsTimer -= dt;
  // Frame times summed in floats drift by a few ulps: a window that has run its length to
  // within kTimerSlack has ended (31 frames of 0.5/31 s end the half second, not a 32nd).
  if (m_FpsTimer <= kTimerSlack) {
    // A window of no game time (time scale 0) keeps the last rate instead of dividing by 0.
    if (m_TotalTime > 0.0f) {
      m_CurFps = static_cast<int>(std::floor(static_cast<float>(m_TotalFrameCount) / m_TotalTime));
    }
    m_TotalFrameCount = 0;
    m_TotalTime = 0.0f;
    m_FpsTimer = m_CalculateInterval;
  }
}

std::string CVeltrixPerformancePanel::Readout() const {
  return "FPS : " + std::to_string(m_CurFps);
}

void CVeltrixPerformancePanel::OnGui() {
  engine::gui::TextField({10, 50, 200, 30}, Readout(), 25);
}

}  // namespace host
