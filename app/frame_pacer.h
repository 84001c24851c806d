// Decides each frame's reported time and how long the frame must last on the wall clock.
//   real time (no fixed step): the reported time is the measured time since the last frame,
//     and frames are paced to the project's frame rate;
//   fixed step (--dt S): the reported time is always S, and each frame lasts at least S, so
//     game time keeps step with real time and network time limits mean what they say;
//   fast (--fast): no pacing at all.
#pragma once

#include <chrono>
#include <functional>
#include <optional>

namespace app {

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  // `stopRequested`, when given, is asked while a frame waits, so that a stop ends the wait.
  FramePacer(int frameRate, std::optional<double> fixedDt, bool fast,
             std::function<bool()> stopRequested = {});

  // Called at the start of a frame: the frame time to report.
  double BeginFrame();
  // Called at the end of a frame: sleeps until the frame has lasted its share of wall time,
  // moving running web requests on meanwhile (engine::WebRequest::ServeUntil). Frames are
  // never started early: game time keeps step with wall time.
  void EndFrame();

  // The longest frame time reported in real-time mode, so that a stall (a debugger, a
  // suspended laptop) does not turn into one giant step.
  static constexpr double kMaxRealDelta = 1.0 / 3.0;
  // The longest fixed step; a step outside (0, kMaxFixedDt] or not finite is not used.
  static constexpr double kMaxFixedDt = 10.0;
  // A wait is slept in pieces this long, each followed by a look at the stop request.
  static constexpr std::chrono::milliseconds kSleepSlice{50};

 private:
  double m_TargetSeconds;
  std::optional<double> m_FixedDt;
  bool m_Fast;
  std::function<bool()> m_StopRequested;
  bool m_First = true;
  Clock::time_point m_FrameStart;
  Clock::time_point m_LastFrameStart;
  std::optional<Clock::time_point> m_WaitEnd;  // when the last frame's wait ended
};

}  // namespace app
