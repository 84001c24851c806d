/*
 * Checks quaternion construction from Euler angles, axis and angle, look directions and vector
 * pairs, then the way back to angles, inversion and interpolation. Angles are in degrees, and a
 * positive yaw turns forward to right. Most results go through ApproxEqual, which allows for float
 * rounding and accepts q and -q as the same rotation. The tests share no state, so their order
 * does not matter.
 */
#include <gtest/gtest.h>

#include "engine/math/math.h"

namespace engine {
namespace {

// Each row rotates one vector by one quaternion, so a wrong sign, axis or multiplication order
// shows up as a wrong direction.
TEST(QuaternionTest, KnownRotations) {
  struct Case {
    const char* name;
    Quaternion q;
    Vector3 in;
    Vector3 expected;
  };
  // In a product the right factor acts first. For the composition row, the pitch takes forward to
  // down and the yaw leaves down alone; in the other order the yaw would give right, which a pitch
  // about X does not move. A zero axis or a zero look direction defines no rotation and must act
  // as identity, and the axis (0, 5, 0) shows that its length does not change the angle.
  const Case cases[] = {
      {"yaw right", Quaternion::Euler(0, 90, 0), Vector3::Forward(), Vector3::Right()},
      {"pitch down", Quaternion::Euler(90, 0, 0), Vector3::Forward(), Vector3::Down()},
      {"roll left", Quaternion::Euler(0, 0, 90), Vector3::Right(), Vector3::Up()},
      {"yaw back", Quaternion::Euler(0, 180, 0), Vector3(1, 2, 3), Vector3(-1, 2, -3)},
      // Z is applied before Y: up rolls to left, then yaws to forward.
      {"z then y", Quaternion::Euler(0, 90, 90), Vector3::Up(), Vector3::Forward()},
      // X is applied before Y: forward pitches down and stays down under yaw.
      {"x then y", Quaternion::Euler(90, 90, 0), Vector3::Forward(), Vector3::Down()},
      {"vector overload", Quaternion::Euler(Vector3(0, -90, 0)), Vector3::Forward(),
       Vector3::Left()},
      {"angle axis", Quaternion::AngleAxis(90, Vector3(0, 5, 0)), Vector3::Forward(),
       Vector3::Right()},
      {"zero axis", Quaternion::AngleAxis(90, Vector3::Zero()), Vector3(1, 2, 3), Vector3(1, 2, 3)},
      {"look right", Quaternion::LookRotation(Vector3::Right()), Vector3::Forward(),
       Vector3::Right()},
      {"look up", Quaternion::LookRotation(Vector3::Up()), Vector3::Forward(), Vector3::Up()},
      {"look zero", Quaternion::LookRotation(Vector3::Zero()), Vector3::Forward(),
       Vector3::Forward()},
      {"from-to", Quaternion::FromToRotation(Vector3::Up(), Vector3::Right()), Vector3::Up(),
       Vector3::Right()},
      {"from-to opposite", Quaternion::FromToRotation(Vector3::Up(), Vector3::Down()),
       Vector3::Up(), Vector3::Down()},
      {"composition", Quaternion::Euler(0, 90, 0) * Quaternion::Euler(90, 0, 0), Vector3::Forward(),
       Vector3::Down()},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(ApproxEqual(c.q * c.in, c.expected, 1e-5f))
        << c.name << ": got " << (c.q * c.in).ToString();
  }
}

// The direction (1, 0, 1) is already perpendicular to up, so both axes can be met exactly. It lies
// halfway between forward and right, hence the yaw of 45.
TEST(QuaternionTest, LookRotationKeepsUpRight) {
  Quaternion q = Quaternion::LookRotation(Vector3(1, 0, 1), Vector3::Up());
  EXPECT_TRUE(ApproxEqual(q * Vector3::Forward(), Vector3(1, 0, 1).Normalized()));
  EXPECT_TRUE(ApproxEqual(q * Vector3::Up(), Vector3::Up()));
  EXPECT_TRUE(ApproxEqual(q, Quaternion::Euler(0, 45, 0)));
}

TEST(QuaternionTest, EulerAnglesRoundTrip) {
  struct Case {
    Vector3 in;
    Vector3 expected;  // normalised to [0, 360)
  };
  // Each X here lies strictly between -90 and 90, which is what makes the triple unique. An input
  // such as (100, 0, 0) does not belong here, because (80, 180, 180) describes the same rotation.
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}},
      {{10, 20, 30}, {10, 20, 30}},
      {{-10, -20, 370}, {350, 340, 10}},
      {{45, 135, 270}, {45, 135, 270}},
      {{80, 359, 1}, {80, 359, 1}},
      {{-80, 180, 180}, {280, 180, 180}},
  };
  for (const Case& c : cases) {
    Vector3 e = Quaternion::Euler(c.in).EulerAngles();
    // The angles are compared as plain numbers with no wrap, so 359.999 in place of 0 would fail
    // even though the rotation is nearly the same.
    EXPECT_TRUE(ApproxEqual(e, c.expected, 1e-2f)) << c.in.ToString() << " -> " << e.ToString();
  }
}

TEST(QuaternionTest, EulerAnglesDescribeTheSameRotation) {
  // Angles outside the principal ranges and at gimbal lock still reproduce the rotation.
  const Vector3 inputs[] = {{100, 0, 0},   {170, 45, -30}, {90, 30, 20},
                            {-90, 10, 50}, {0, 720, 0},    {33, -190, 400}};
  for (Vector3 in : inputs) {
    Quaternion q = Quaternion::Euler(in);
    Vector3 e = q.EulerAngles();
    // The range is half open: a full turn such as the 720 input has to come back below 360.
    for (float angle : {e.x, e.y, e.z}) {
      EXPECT_GE(angle, 0.0f);
      EXPECT_LT(angle, 360.0f);
    }
    // The rotation is compared, not the angles, because several triples can describe it. With X at
    // 90, Y and Z turn about the same line and only their difference counts: (90, 30, 20) equals
    // (90, 10, 0).
    EXPECT_TRUE(ApproxEqual(Quaternion::Euler(e), q, 1e-3f))
        << in.ToString() << " -> " << e.ToString();
  }
}

TEST(QuaternionTest, InverseUndoesRotation) {
  Quaternion q = Quaternion::Euler(30, 60, 90);
  Vector3 v(1, 2, 3);
  EXPECT_TRUE(ApproxEqual(q.Inverse() * (q * v), v));
  EXPECT_TRUE(ApproxEqual(q * q.Inverse(), Quaternion::Identity()));
  // A non-unit quaternion still inverts exactly.
  Quaternion scaled(q.x * 2, q.y * 2, q.z * 2, q.w * 2);
  // Doubling the components makes the squared length 4, so the conjugate alone would give (0, 0,
  // 0, 4). The inverse has to divide by the squared length.
  EXPECT_TRUE(ApproxEqual(scaled * scaled.Inverse(), Quaternion::Identity()));
  // A zero quaternion has no inverse and no direction; identity is returned where a plain division
  // would produce NaN.
  EXPECT_EQ(Quaternion(0, 0, 0, 0).Inverse(), Quaternion::Identity());
  EXPECT_EQ(Quaternion(0, 0, 0, 0).Normalized(), Quaternion::Identity());
}

TEST(QuaternionTest, InterpolationAndAngles) {
  Quaternion a = Quaternion::Identity();
  Quaternion b = Quaternion::Euler(0, 90, 0);
  EXPECT_NEAR(Quaternion::Angle(a, b), 90.0f, 1e-3f);
  EXPECT_NEAR(Quaternion::Angle(b, b), 0.0f, 1e-3f);
  EXPECT_TRUE(ApproxEqual(Quaternion::Slerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0)));
  EXPECT_TRUE(ApproxEqual(Quaternion::Slerp(a, b, 0.25f), Quaternion::Euler(0, 22.5f, 0)));
  // Slerp clamps the fraction to 1 and stops at b, while SlerpUnclamped carries on to twice the
  // angle, 2 * 90 = 180.
  EXPECT_TRUE(ApproxEqual(Quaternion::Slerp(a, b, 2.0f), b));
  EXPECT_TRUE(ApproxEqual(Quaternion::SlerpUnclamped(a, b, 2.0f), Quaternion::Euler(0, 180, 0)));
  // Only at the halfway point must Lerp and Slerp agree, by symmetry. The raw average of a and b
  // is about 0.92 long, so it is a unit quaternion only after normalising.
  EXPECT_TRUE(ApproxEqual(Quaternion::Lerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0)));
  // The negated target is the same rotation: interpolation takes the short way.
  Quaternion negB(-b.x, -b.y, -b.z, -b.w);
  EXPECT_TRUE(ApproxEqual(Quaternion::Slerp(a, negB, 0.5f), Quaternion::Euler(0, 45, 0)));
  EXPECT_TRUE(ApproxEqual(Quaternion::Lerp(a, negB, 0.5f), Quaternion::Euler(0, 45, 0)));
  EXPECT_TRUE(ApproxEqual(negB, b));
  // Across the 0/360 seam the short way is 20 degrees, not 340.
  Quaternion mid =
      Quaternion::Slerp(Quaternion::Euler(0, 350, 0), Quaternion::Euler(0, 10, 0), 0.5f);
  // The midpoint of the short way is yaw 0; the long way round would have given 180.
  EXPECT_TRUE(ApproxEqual(mid, Quaternion::Identity()));
  // The third argument is the largest step in degrees: 30 of the 90 are covered, a step of 200
  // stops at b, and equal ends must work although the angle between them is zero.
  EXPECT_TRUE(ApproxEqual(Quaternion::RotateTowards(a, b, 30), Quaternion::Euler(0, 30, 0)));
  EXPECT_TRUE(ApproxEqual(Quaternion::RotateTowards(a, b, 200), b));
  EXPECT_TRUE(ApproxEqual(Quaternion::RotateTowards(b, b, 10), b));
}

TEST(QuaternionTest, AngleAxisRoundTrip) {
  float degrees = 0;
  Vector3 axis;
  // The axis goes in with length sqrt(2) and comes out as a unit vector. The same rotation could
  // be read as 290 degrees about the opposite axis, so this also fixes which form is returned.
  Quaternion::AngleAxis(70, Vector3(1, 1, 0)).ToAngleAxis(degrees, axis);
  EXPECT_NEAR(degrees, 70.0f, 1e-3f);
  EXPECT_TRUE(ApproxEqual(axis, Vector3(1, 1, 0).Normalized()));
}

}  // namespace
}  // namespace engine
