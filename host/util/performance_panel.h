// CVeltrixPerformancePanel: a plain frame-rate read-out. It counts frames and game time in
// windows of m_CalculateInterval seconds and shows the floor of frames ÷ seconds of the last
// finished window ("FPS : 62"), 30 until the first window ends.
#pragma once

#include <string>

#include "engine/base/component.h"

namespace host {

class CVeltrixPerformancePanel : public engine::Component {
 public:
  int currentFps() const { return m_CurFps; }
  // What the GUI pass shows.
  std::string Readout() const;

  void Start() override;
  void Update() override;
  void OnGui() override;

 private:
  int m_TotalFrameCount = 0;
  float m_TotalTime = 0.0f;
  float m_CalculateInterval = 0.5f;
  float m_FpsTimer = 0.0f;
  int m_CurFps = 30;
};

}  // namespace host
