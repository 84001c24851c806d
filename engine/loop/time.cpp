#include "engine/loop/time.h"

#include <fmt/format.h>
#include <chrono>
#include <cmath>

#include "engine/log/log.h"

namespace engine {

namespace {
const auto s_ProcessStart = std::chrono::steady_clock::now();
}  // namespace

double Time::s_DeltaTime = 0.0;
double Time::s_UnscaledDeltaTime = 0.0;
double Time::s_TimeScale = 1.0;
double Time::s_Time = 0.0;
double Time::s_UnscaledTime = 0.0;
double Time::s_FixedDeltaTime = 0.02;
double Time::s_FixedTime = 0.0;
double Time::s_MaximumDeltaTime = 1.0 / 3.0;
std::int64_t Time::s_FrameCount = 0;
bool Time::s_InFixedStep = false;

void Time::setTimeScale(double scale) {
  if (!(scale >= 0.0) || std::isinf(scale)) {
    log::Error(fmt::format("time scale {} refused: it must be zero or positive", scale));
    return;
  }
  s_TimeScale = scale;
}

void Time::setFixedDeltaTime(double step) {
  if (!(step > 0.0) || std::isinf(step)) {
    log::Error(fmt::format("fixed time step {} refused: it must be positive", step));
    return;
  }
  s_FixedDeltaTime = step;
}

void Time::setMaximumDeltaTime(double seconds) {
  if (!(seconds > 0.0)) {
    log::Error(fmt::format("maximum frame time {} refused: it must be positive", seconds));
    return;
  }
  s_MaximumDeltaTime = seconds;
}

double Time::realtimeSinceStartup() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - s_ProcessStart).count();
}

void Time::Reset() {
  s_DeltaTime = 0.0;
  s_UnscaledDeltaTime = 0.0;
  s_TimeScale = 1.0;
  s_Time = 0.0;
  s_UnscaledTime = 0.0;
  s_FixedDeltaTime = 0.02;
  s_FixedTime = 0.0;
  s_MaximumDeltaTime = 1.0 / 3.0;
  s_FrameCount = 0;
  s_InFixedStep = false;
}

}  // namespace engine
