// Time: what the frame driver says about time, read as statics by everyone (the values are
// those of the current engine::Context). Runtime::Step(dt) advances it: dt is the unscaled
// frame time; game time advances by min(dt, maximumDeltaTime) * timeScale. The cap limits the
// real frame time before the scale multiplies it (so with a scale of 2 one frame may advance
// 2 * maximumDeltaTime of game time), and one long stall cannot run away with the fixed steps.
// All values are in seconds. Main thread only.
#pragma once

#include <cstdint>

#include "engine/context/context.h"

namespace engine {

// What Time keeps per engine context; the defaults are the start values.
struct TimeState {
  double deltaTime = 0.0;
  double unscaledDeltaTime = 0.0;
  double timeScale = 1.0;
  double time = 0.0;
  double unscaledTime = 0.0;
  double fixedDeltaTime = 0.02;
  double fixedTime = 0.0;
  double maximumDeltaTime = 1.0 / 3.0;
  std::int64_t frameCount = 0;
  bool inFixedStep = false;
};

class Time {
 public:
  // Game time of this frame: min(unscaledDeltaTime, maximumDeltaTime) * timeScale; inside a
  // fixed step: fixedDeltaTime.
  static double deltaTime() {
    const TimeState& s = State();
    return s.inFixedStep ? s.fixedDeltaTime : s.deltaTime;
  }
  // The frame time as given to Step, unscaled and uncapped.
  static double unscaledDeltaTime() { return State().unscaledDeltaTime; }
  static double timeScale() { return State().timeScale; }
  // 0 pauses game time (no fixed steps, game-time waits hold); negative values are refused.
  static void setTimeScale(double scale);
  // Game time at the start of this frame (sum of the scaled frame times).
  static double time() { return State().time; }
  static double unscaledTime() { return State().unscaledTime; }
  // The fixed step (default 0.02). Must be positive.
  static double fixedDeltaTime() { return State().fixedDeltaTime; }
  static void setFixedDeltaTime(double step);
  // Game time of the last fixed step run.
  static double fixedTime() { return State().fixedTime; }
  // The most real frame time one frame counts (default 1/3 s), applied before the time scale.
  // Must be positive.
  static double maximumDeltaTime() { return State().maximumDeltaTime; }
  static void setMaximumDeltaTime(double seconds);
  // Frames begun so far: 1 during the first Step.
  static std::int64_t frameCount() { return State().frameCount; }
  // Wall-clock seconds since the process started (real time, not frame time).
  static double realtimeSinceStartup();
  // True while fixed-step calls run.
  static bool inFixedStep() { return State().inFixedStep; }

  // Back to the start values (frame 0, time 0, scale 1, fixed step 0.02).
  static void Reset();

 private:
  friend class Runtime;

  static TimeState& State() { return HotState<TimeState>::Get(); }
};

}  // namespace engine
