/*
 * Checks new time settings before they reach the current context's TimeState; a refused value is
 * logged and the old one stays.
 */
#include "engine/loop/time.h"

#include <fmt/format.h>
#include <chrono>
#include <cmath>

#include "engine/log/log.h"

namespace engine {

namespace {
const auto s_ProcessStart = std::chrono::steady_clock::now();
}  // namespace

void Time::setTimeScale(double scale) {
  // The negated comparison also catches NaN, for which >= is false.
  if (!(scale >= 0.0) || std::isinf(scale)) {
    log::Error(fmt::format("time scale {} refused: it must be zero or positive", scale));
    return;
  }
  State().timeScale = scale;
}

void Time::setFixedDeltaTime(double step) {
  // A zero step would never advance fixedTime, so the loop in Runtime::Step could not end.
  if (!(step > 0.0) || std::isinf(step)) {
    log::Error(fmt::format("fixed time step {} refused: it must be positive", step));
    return;
  }
  State().fixedDeltaTime = step;
}

void Time::setMaximumDeltaTime(double seconds) {
  // Infinity passes here: the min in Runtime::Step then leaves dt uncapped.
  if (!(seconds > 0.0)) {
    log::Error(fmt::format("maximum frame time {} refused: it must be positive", seconds));
    return;
  }
  State().maximumDeltaTime = seconds;
}

double Time::realtimeSinceStartup() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - s_ProcessStart).count();
}

void Time::Reset() {
  State() = TimeState{};
}

}  // namespace engine
