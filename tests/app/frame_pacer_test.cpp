/*
 * Checks the pacer's frame loop, in which BeginFrame returns the time step and EndFrame does the
 * waiting, with a fixed step, without waiting and in real time. The tests run on the real steady
 * clock, so elapsed times are compared with bounds, not exact values.
 */
#include "app/frame_pacer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace app {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

TEST(FramePacerTest, FixedStepReportsItAndLastsAtLeastIt) {
  FramePacer pacer(45, 0.02, false);
  const auto start = Clock::now();
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(pacer.BeginFrame(), 0.02);
    pacer.EndFrame();
  }
  EXPECT_GE(Seconds(Clock::now() - start), 5 * 0.02);
}

TEST(FramePacerTest, FastDoesNotWait) {
  FramePacer pacer(45, 0.5, true);
  const auto start = Clock::now();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(pacer.BeginFrame(), 0.5);
    pacer.EndFrame();
  }
  // Waiting out the steps would take 3 * 0.5 = 1.5 s, three times this limit.
  EXPECT_LT(Seconds(Clock::now() - start), 0.5);
}

TEST(FramePacerTest, RealTimeReportsMeasuredFrameTimes) {
  FramePacer pacer(100, std::nullopt, false);
  EXPECT_DOUBLE_EQ(pacer.BeginFrame(), 0.01);  // the first frame has nothing to measure
  pacer.EndFrame();
  const double dt = pacer.BeginFrame();
  EXPECT_GE(dt, 0.01);
  EXPECT_LE(dt, FramePacer::kMaxRealDelta);
}

TEST(FramePacerTest, AWaitEndsSoonAfterAStopRequest) {
  const auto start = Clock::now();
  // The callback starts returning true 100 ms after start, and that has to end the wait in
  // EndFrame.
  FramePacer pacer(45, FramePacer::kMaxFixedDt, false,
                   [start] { return Clock::now() - start > std::chrono::milliseconds(100); });
  pacer.BeginFrame();
  pacer.EndFrame();
  EXPECT_LT(Seconds(Clock::now() - start), 2.0);
}

TEST(FramePacerTest, AnUnusableFixedStepFallsBackToTheFrameRate) {
  // Each of these is replaced by 1/100 = 0.01 s, for the wait as well as for the reported step;
  // really waiting 1e10 seconds would hang the test.
  for (const double dt : {std::nan(""), 0.0, -1.0, 1e10, std::numeric_limits<double>::infinity()}) {
    FramePacer pacer(100, dt, false);
    EXPECT_DOUBLE_EQ(pacer.BeginFrame(), 0.01) << dt;
    const auto start = Clock::now();
    pacer.EndFrame();
    EXPECT_LT(Seconds(Clock::now() - start), 1.0) << dt;
  }
}

}  // namespace
}  // namespace app
