// Shared set-up for the tween tests: a fresh frame driver and tween engine, the log captured,
// and frames of a fixed 0.25 s (a binary fraction, so sums of frame times are exact).
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/base/base.h"
#include "engine/log/log.h"
#include "engine/log/sinks.h"
#include "engine/loop/loop.h"
#include "engine/tween/tween_engine.h"
#include "engine/tween/tween_factory.h"

namespace engine::testing {

class TweenTest : public ::testing::Test {
 protected:
  static constexpr double kDt = 0.25;

  void SetUp() override {
    Runtime::Reset();
    TweenEngine::ResetCurrent();
    log::ClearSinks();
    log::AddSink(m_Log);
  }
  void TearDown() override {
    TweenEngine::ResetCurrent();
    Runtime::Reset();
    log::ResetSinks();
  }

  static void Frames(int n = 1, double dt = kDt) {
    for (int i = 0; i < n; ++i) {
      Runtime::Step(dt);
    }
  }
  static TweenEngine& Engine() { return TweenEngine::Current(); }

  std::shared_ptr<MemorySink> m_Log = std::make_shared<MemorySink>();
};

inline void ExpectNear(Vector3 actual, Vector3 expected, float eps = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, eps);
  EXPECT_NEAR(actual.y, expected.y, eps);
  EXPECT_NEAR(actual.z, expected.z, eps);
}

}  // namespace engine::testing
