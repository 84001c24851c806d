// Shared set-up for the tween tests: a fresh engine context (frame driver, tween engine), the
// log captured,
// and frames of a fixed 0.25 s (a binary fraction, so sums of frame times are exact).
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/base/base.h"
#include "engine/context/context.h"
#include "engine/log/log.h"
#include "engine/log/sinks.h"
#include "engine/loop/loop.h"
#include "engine/tween/tween_engine.h"
#include "engine/tween/tween_factory.h"
#include "tests/support/log_capture.h"

namespace engine::testing {

class TweenTest : public ::testing::Test {
 protected:
  static constexpr double kDt = 0.25;

  static void Frames(int n = 1, double dt = kDt) {
    for (int i = 0; i < n; ++i) {
      Runtime::Step(dt);
    }
  }
  static TweenEngine& Engine() { return TweenEngine::Current(); }

  morna_test::LogCapture m_Log;  // first: it also hears the teardown
  Context m_Context;
};

inline void ExpectNear(Vector3 actual, Vector3 expected, float eps = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, eps);
  EXPECT_NEAR(actual.y, expected.y, eps);
  EXPECT_NEAR(actual.z, expected.z, eps);
}

}  // namespace engine::testing
