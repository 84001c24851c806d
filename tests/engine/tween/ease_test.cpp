#include "engine/tween/ease.h"

#include <gtest/gtest.h>

#include <array>

namespace engine {
namespace {

struct EaseCase {
  EaseType type;
  std::array<float, 5> expected;  // at t = 0, 0.25, 0.5, 0.75, 1
};

// Values of the closed-form curves (Penner's equations; Back with overshoot 1.70158, Elastic
// with amplitude 1.70158 and period 0.3, or 0.45 for in-out), computed in double precision.
const EaseCase kCases[] = {
    {EaseType::Unset, {0, 0.4375, 0.75, 0.9375, 1}},  // the default: OutQuad
    {EaseType::Linear, {0, 0.25, 0.5, 0.75, 1}},
    {EaseType::InSine, {0, 0.07612047, 0.2928932, 0.6173166, 1}},
    {EaseType::OutSine, {0, 0.3826834, 0.7071068, 0.9238795, 1}},
    {EaseType::InOutSine, {0, 0.1464466, 0.5, 0.8535534, 1}},
    {EaseType::InQuad, {0, 0.0625, 0.25, 0.5625, 1}},
    {EaseType::OutQuad, {0, 0.4375, 0.75, 0.9375, 1}},
    {EaseType::InOutQuad, {0, 0.125, 0.5, 0.875, 1}},
    {EaseType::InCubic, {0, 0.015625, 0.125, 0.421875, 1}},
    {EaseType::OutCubic, {0, 0.578125, 0.875, 0.984375, 1}},
    {EaseType::InOutCubic, {0, 0.0625, 0.5, 0.9375, 1}},
    {EaseType::InQuart, {0, 0.00390625, 0.0625, 0.3164062, 1}},
    {EaseType::OutQuart, {0, 0.6835938, 0.9375, 0.9960938, 1}},
    {EaseType::InOutQuart, {0, 0.03125, 0.5, 0.96875, 1}},
    {EaseType::InQuint, {0, 0.0009765625, 0.03125, 0.2373047, 1}},
    {EaseType::OutQuint, {0, 0.7626953, 0.96875, 0.9990234, 1}},
    {EaseType::InOutQuint, {0, 0.015625, 0.5, 0.984375, 1}},
    {EaseType::InExpo, {0, 0.005524272, 0.03125, 0.1767767, 1}},
    {EaseType::OutExpo, {0, 0.8232233, 0.96875, 0.9944757, 1}},
    {EaseType::InOutExpo, {0, 0.015625, 0.5, 0.984375, 1}},
    {EaseType::InCirc, {0, 0.03175416, 0.1339746, 0.3385622, 1}},
    {EaseType::OutCirc, {0, 0.6614378, 0.8660254, 0.9682458, 1}},
    {EaseType::InOutCirc, {0, 0.0669873, 0.5, 0.9330127, 1}},
    {EaseType::InBack, {0, -0.06413656, -0.0876975, 0.1825903, 1}},
    {EaseType::OutBack, {0, 0.8174097, 1.087697, 1.064137, 1}},
    {EaseType::InOutBack, {0, -0.09968184, 0.5, 1.099682, 1}},
    {EaseType::InElastic, {0, -0.005524272, -0.05288374, -0.1223789, 1}},
    {EaseType::OutElastic, {0, 0.7008444, 0.9783663, 1.005524, 1}},
    {EaseType::InOutElastic, {0, 0.02579667, 0.5, 1.001858, 1}},
    {EaseType::InBounce, {0, 0.02734375, 0.234375, 0.5273438, 1}},
    {EaseType::OutBounce, {0, 0.4726562, 0.765625, 0.9726562, 1}},
    {EaseType::InOutBounce, {0, 0.1171875, 0.5, 0.8828125, 1}},
};

TEST(EaseTest, EveryCurveMatchesItsClosedFormAtTheQuarters) {
  const float ts[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
  for (const EaseCase& c : kCases) {
    for (int i = 0; i < 5; ++i) {
      EXPECT_NEAR(Ease(c.type, ts[i]), c.expected[i], 2e-6f)
          << "ease " << static_cast<int>(c.type) << " at t = " << ts[i];
    }
  }
}

TEST(EaseTest, EveryDeclaredCurveHasACase) {
  EXPECT_EQ(std::size(kCases), std::size(EnumNames<EaseType>::values));
}

TEST(EaseTest, OvershootAmplitudeAndPeriodShapeTheCurves) {
  // Without overshoot, Back is the cubic.
  EXPECT_NEAR(Ease(EaseType::InBack, 0.5f, 0.0f), 0.125f, 1e-6f);
  // An amplitude below 1 counts as 1: the shift is a quarter period, so the out curve at
  // t = 0.1 with period 0.4 is 2^-1 * sin(0) + 1.
  EXPECT_NEAR(Ease(EaseType::OutElastic, 0.1f, 0.5f, 0.4f), 1.0f, 1e-6f);
  EXPECT_NEAR(Ease(EaseType::OutElastic, 0.1f, 1.0f, 0.4f), 1.0f, 1e-6f);
  // The period sets where the wave sits: a longer period moves the first crossing later.
  EXPECT_NE(Ease(EaseType::OutElastic, 0.3f, 1.0f, 0.3f),
            Ease(EaseType::OutElastic, 0.3f, 1.0f, 0.6f));
}

}  // namespace
}  // namespace engine
