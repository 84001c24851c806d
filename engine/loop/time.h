// Time: what the frame driver says about time, read as statics by everyone. Runtime::Step(dt)
// advances it: dt is the unscaled frame time; game time advances by
// min(dt, maximumDeltaTime) * timeScale. The cap limits the real frame time before the scale
// multiplies it (so with a scale of 2 one frame may advance 2 * maximumDeltaTime of game
// time), and one long stall cannot run away with the fixed steps.
// All values are in seconds. Main thread only.
#pragma once

#include <cstdint>

namespace engine {

class Time {
 public:
  // Game time of this frame: min(unscaledDeltaTime, maximumDeltaTime) * timeScale; inside a
  // fixed step: fixedDeltaTime.
  static double deltaTime() { return s_InFixedStep ? s_FixedDeltaTime : s_DeltaTime; }
  // The frame time as given to Step, unscaled and uncapped.
  static double unscaledDeltaTime() { return s_UnscaledDeltaTime; }
  static double timeScale() { return s_TimeScale; }
  // 0 pauses game time (no fixed steps, game-time waits hold); negative values are refused.
  static void setTimeScale(double scale);
  // Game time at the start of this frame (sum of the scaled frame times).
  static double time() { return s_Time; }
  static double unscaledTime() { return s_UnscaledTime; }
  // The fixed step (default 0.02). Must be positive.
  static double fixedDeltaTime() { return s_FixedDeltaTime; }
  static void setFixedDeltaTime(double step);
  // Game time of the last fixed step run.
  static double fixedTime() { return s_FixedTime; }
  // The most real frame time one frame counts (default 1/3 s), applied before the time scale.
  // Must be positive.
  static double maximumDeltaTime() { return s_MaximumDeltaTime; }
  static void setMaximumDeltaTime(double seconds);
  // Frames begun so far: 1 during the first Step.
  static std::int64_t frameCount() { return s_FrameCount; }
  // Wall-clock seconds since the process started (real time, not frame time).
  static double realtimeSinceStartup();
  // True while fixed-step calls run.
  static bool inFixedStep() { return s_InFixedStep; }

  // Back to the start values (frame 0, time 0, scale 1, fixed step 0.02).
  static void Reset();

 private:
  friend class Runtime;

  static double s_DeltaTime;
  static double s_UnscaledDeltaTime;
  static double s_TimeScale;
  static double s_Time;
  static double s_UnscaledTime;
  static double s_FixedDeltaTime;
  static double s_FixedTime;
  static double s_MaximumDeltaTime;
  static std::int64_t s_FrameCount;
  static bool s_InFixedStep;
};

}  // namespace engine
