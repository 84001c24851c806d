/*
 * Checks the two, three and four component vectors: arithmetic, products, the handedness of the
 * axes, lengths, interpolation, text output and the tolerance of ApproxEqual. Inputs are mostly
 * small whole numbers whose results a float holds exactly, which is why many checks can use
 * equality. Where a square root or a decimal fraction comes in, ApproxEqual or EXPECT_FLOAT_EQ is
 * used instead.
 */
#include <gtest/gtest.h>

#include "engine/math/math.h"

namespace engine {
namespace {

TEST(Vector3Test, ArithmeticAndProducts) {
  Vector3 a(1, 2, 3);
  Vector3 b(4, -5, 6);
  EXPECT_EQ(a + b, Vector3(5, -3, 9));
  EXPECT_EQ(a - b, Vector3(-3, 7, -3));
  EXPECT_EQ(-a, Vector3(-1, -2, -3));
  EXPECT_EQ(a * 2.0f, Vector3(2, 4, 6));
  EXPECT_EQ(2.0f * a, Vector3(2, 4, 6));
  EXPECT_EQ(b / 2.0f, Vector3(2, -2.5f, 3));
  EXPECT_EQ(Vector3::Scale(a, b), Vector3(4, -10, 18));
  EXPECT_EQ(Vector3::Min(a, b), Vector3(1, -5, 3));
  EXPECT_EQ(Vector3::Max(a, b), Vector3(4, 2, 6));
  // 1*4 + 2*(-5) + 3*6 = 12.
  EXPECT_FLOAT_EQ(Vector3::Dot(a, b), 12.0f);
  // Adding b and taking a away again leaves c equal to b, so the final value is b times 3.
  Vector3 c = a;
  c += b;
  c -= a;
  c *= 3.0f;
  EXPECT_EQ(c, Vector3(12, -15, 18));
  EXPECT_NE(a, b);
}

TEST(Vector3Test, AxesAreLeftHandedYUp) {
  // Left-handed: right x up = forward, up x forward = right.
  EXPECT_EQ(Vector3::Cross(Vector3::Right(), Vector3::Up()), Vector3::Forward());
  // The remaining two products follow the same cycle of right, up, forward. Swapping the operands
  // of a cross product flips its sign, so the argument order matters.
  EXPECT_EQ(Vector3::Cross(Vector3::Up(), Vector3::Forward()), Vector3::Right());
  EXPECT_EQ(Vector3::Cross(Vector3::Forward(), Vector3::Right()), Vector3::Up());
  EXPECT_EQ(Vector3::Left(), -Vector3::Right());
  EXPECT_EQ(Vector3::Down(), -Vector3::Up());
  EXPECT_EQ(Vector3::Back(), -Vector3::Forward());
}

TEST(Vector3Test, LengthsAndInterpolation) {
  Vector3 v(3, 0, 4);
  EXPECT_FLOAT_EQ(v.Magnitude(), 5.0f);
  EXPECT_FLOAT_EQ(v.SqrMagnitude(), 25.0f);
  EXPECT_TRUE(ApproxEqual(v.Normalized(), Vector3(0.6f, 0, 0.8f)));
  EXPECT_EQ(Vector3::Zero().Normalized(), Vector3::Zero());
  // A length of 1e-7 counts as zero. Dividing by it would blow rounding noise up into a confident
  // unit direction.
  EXPECT_EQ(Vector3(1e-7f, 0, 0).Normalized(), Vector3::Zero());
  // The difference is (0, 3, 4), so the distance is 5.
  EXPECT_FLOAT_EQ(Vector3::Distance(Vector3::One(), Vector3(1, 4, 5)), 5.0f);
  EXPECT_EQ(Vector3::Lerp(Vector3::Zero(), Vector3(2, 4, 6), 0.5f), Vector3(1, 2, 3));
  // Lerp clamps the fraction to the range 0 to 1 at both ends; LerpUnclamped below goes past the
  // target.
  EXPECT_EQ(Vector3::Lerp(Vector3::Zero(), Vector3(2, 4, 6), 2.0f), Vector3(2, 4, 6));
  EXPECT_EQ(Vector3::Lerp(Vector3::Zero(), Vector3(2, 4, 6), -1.0f), Vector3::Zero());
  EXPECT_EQ(Vector3::LerpUnclamped(Vector3::Zero(), Vector3(2, 4, 6), 2.0f), Vector3(4, 8, 12));
  EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::Forward(), Vector3::Right()), 90.0f);
  // A zero vector has no direction, so the angle is defined as 0 and not NaN.
  EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::Zero(), Vector3::Right()), 0.0f);
  EXPECT_EQ(Vector3::MoveTowards(Vector3::Zero(), Vector3(10, 0, 0), 3), Vector3(3, 0, 0));
  // The step of 3 is longer than the remaining distance of 1, so the move ends on the target
  // without overshooting.
  EXPECT_EQ(Vector3::MoveTowards(Vector3::Zero(), Vector3(1, 0, 0), 3), Vector3(1, 0, 0));
  // The length is 10 and the limit 5, so each component is halved and the direction is kept.
  EXPECT_TRUE(ApproxEqual(Vector3::ClampMagnitude(Vector3(6, 8, 0), 5), Vector3(3, 4, 0)));
}

TEST(VectorTest, TwoAndFourComponents) {
  Vector2 a(1, 2);
  EXPECT_EQ(a + Vector2::One(), Vector2(2, 3));
  EXPECT_EQ(Vector2::Scale(a, Vector2(3, 4)), Vector2(3, 8));
  EXPECT_FLOAT_EQ(Vector2(3, 4).Magnitude(), 5.0f);
  EXPECT_EQ(Vector2::Right() + Vector2::Up(), Vector2(1, 1));
  EXPECT_EQ(Vector3(a, 5), Vector3(1, 2, 5));
  Vector4 v(1, 2, 3, 4);
  EXPECT_FLOAT_EQ(Vector4::Dot(v, Vector4::One()), 10.0f);
  EXPECT_EQ(v * 2.0f - v, v);
  EXPECT_EQ(v.xyz(), Vector3(1, 2, 3));
  // W takes part in the length like the other components; there is no division by W.
  EXPECT_TRUE(ApproxEqual(Vector4(0, 0, 0, 2).Normalized(), Vector4(0, 0, 0, 1)));
}

TEST(VectorTest, ToStringUsesTwoDecimals) {
  struct Case {
    std::string text;
    std::string expected;
  };
  // The float nearest to 1.005 lies slightly below it, so two decimals give 1.00 and not 1.01.
  const Case cases[] = {
      {Vector3(1, 2, 3).ToString(), "(1.00, 2.00, 3.00)"},
      {Vector3(-0.5f, 1.005f, 123.456f).ToString(), "(-0.50, 1.00, 123.46)"},
      {Vector3(-0.001f, -0.0f, 0).ToString(), "(0.00, 0.00, 0.00)"},  // no "-0.00"
      {Vector2(1.5f, -2).ToString(), "(1.50, -2.00)"},
      {Vector4(1, 2, 3, 4).ToString(), "(1.00, 2.00, 3.00, 4.00)"},
      {Quaternion::Identity().ToString(), "(0.00, 0.00, 0.00, 1.00)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.text, c.expected);
  }
}

TEST(VectorTest, ApproxEqualHonoursTolerance) {
  EXPECT_TRUE(ApproxEqual(Vector3(1, 2, 3), Vector3(1.000001f, 2, 3)));
  // Together with the line above, this places the default tolerance between about 1e-6 and 1e-3.
  EXPECT_FALSE(ApproxEqual(Vector3(1, 2, 3), Vector3(1.001f, 2, 3)));
  EXPECT_TRUE(ApproxEqual(Vector3(1, 2, 3), Vector3(1.001f, 2, 3), 0.01f));
  EXPECT_FALSE(ApproxEqual(Vector2(0, 0), Vector2(0, 1e-3f)));
}

}  // namespace
}  // namespace engine
