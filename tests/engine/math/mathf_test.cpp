/*
 * Checks the scalar float helpers for clamping, interpolation, wrapping and angles, and the
 * tolerant comparison. The results are computed while the case table is built, then compared in
 * one loop that prints the case name on failure.
 */
#include <gtest/gtest.h>

#include "engine/math/mathf.h"

namespace engine {
namespace {

TEST(MathfTest, ScalarHelpers) {
  struct Case {
    const char* name;
    float got;
    float expected;
  };
  // Repeat wraps -1 to -1 + 3 = 2, and PingPong turns back at 3, so 4 gives 2. DeltaAngle takes
  // the short way round: 350 - 10 = 340 becomes -20. LerpAngle adds half of 20 to 350 and leaves
  // 360 unwrapped. SmoothStep at 0.25 is 0.0625 * (3 - 0.5) = 0.15625. An empty InverseLerp range
  // gives 0 instead of dividing by zero.
  const Case cases[] = {
      {"clamp low", mathf::Clamp(-1.0f, 0.0f, 5.0f), 0.0f},
      {"clamp high", mathf::Clamp(7.0f, 0.0f, 5.0f), 5.0f},
      {"clamp01", mathf::Clamp01(1.5f), 1.0f},
      {"lerp clamps", mathf::Lerp(0, 10, 1.5f), 10.0f},
      {"lerp unclamped", mathf::LerpUnclamped(0, 10, 1.5f), 15.0f},
      {"inverse lerp", mathf::InverseLerp(10, 20, 15), 0.5f},
      {"inverse lerp outside", mathf::InverseLerp(10, 20, 30), 1.0f},
      {"inverse lerp empty range", mathf::InverseLerp(5, 5, 5), 0.0f},
      {"move towards", mathf::MoveTowards(0, 10, 3), 3.0f},
      {"move towards no overshoot", mathf::MoveTowards(9, 10, 3), 10.0f},
      {"move towards down", mathf::MoveTowards(10, 0, 4), 6.0f},
      {"repeat", mathf::Repeat(7, 3), 1.0f},
      {"repeat negative", mathf::Repeat(-1, 3), 2.0f},
      {"ping pong up", mathf::PingPong(2, 3), 2.0f},
      {"ping pong down", mathf::PingPong(4, 3), 2.0f},
      {"delta angle across 0", mathf::DeltaAngle(350, 10), 20.0f},
      {"delta angle backwards", mathf::DeltaAngle(10, 350), -20.0f},
      {"delta angle wraps", mathf::DeltaAngle(0, 720 + 90), 90.0f},
      {"lerp angle", mathf::LerpAngle(350, 10, 0.5f), 360.0f},
      {"smooth step middle", mathf::SmoothStep(0, 10, 0.5f), 5.0f},
      {"smooth step quarter", mathf::SmoothStep(0, 1, 0.25f), 0.15625f},
      {"smooth step clamps", mathf::SmoothStep(0, 10, 2), 10.0f},
      {"sign zero", mathf::Sign(0), 1.0f},
      {"sign negative", mathf::Sign(-3), -1.0f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(c.got, c.expected, 1e-5f) << c.name;
  }
  EXPECT_EQ(mathf::Clamp(7, 0, 5), 5);
  EXPECT_NEAR(90 * mathf::Deg2Rad, mathf::PI / 2, 1e-6f);
  EXPECT_NEAR(mathf::PI * mathf::Rad2Deg, 180.0f, 1e-4f);
}

TEST(MathfTest, Approximately) {
  EXPECT_TRUE(mathf::Approximately(1.0f, 1.0f + 1e-7f));
  EXPECT_TRUE(mathf::Approximately(0.1f + 0.2f, 0.3f));
  // The tolerance grows with the size of the operands: a gap of 0.5 passes at a million, while
  // 0.001 fails at 1.
  EXPECT_TRUE(mathf::Approximately(1e6f, 1e6f + 0.5f));
  EXPECT_FALSE(mathf::Approximately(1.0f, 1.001f));
  EXPECT_FALSE(mathf::Approximately(0.0f, 1e-4f));
}

}  // namespace
}  // namespace engine
