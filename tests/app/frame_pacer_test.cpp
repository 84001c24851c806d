#include "app/frame_pacer.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace app
