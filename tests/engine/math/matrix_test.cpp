/*
 * Checks how 4x4 matrices are composed, applied to points, inverted, transposed and used for
 * projection. Expected values come from the same transform done with vectors and quaternions, or
 * from small cases worked by hand. Points act as column vectors, so in a product the rightmost
 * matrix applies first.
 */
#include <gtest/gtest.h>

#include "engine/math/math.h"

namespace engine {
namespace {

TEST(Matrix4x4Test, TrsAppliesScaleThenRotationThenTranslation) {
  Vector3 t(10, 20, 30);
  Quaternion r = Quaternion::Euler(0, 90, 0);
  Vector3 s(2, 3, 4);
  Matrix4x4 m = Matrix4x4::TRS(t, r, s);
  const Vector3 points[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, -2, 3}};
  for (Vector3 p : points) {
    // For (1, 0, 0) the scale gives (2, 0, 0), the quarter turn about y gives (0, 0, -2), and the
    // translation gives (10, 20, 28).
    Vector3 expected = r * Vector3::Scale(s, p) + t;
    EXPECT_TRUE(ApproxEqual(m.MultiplyPoint3x4(p), expected, 1e-4f)) << p.ToString();
    EXPECT_TRUE(ApproxEqual(m.MultiplyPoint(p), expected, 1e-4f)) << p.ToString();
    // MultiplyVector leaves out the translation, as suits directions.
    EXPECT_TRUE(ApproxEqual(m.MultiplyVector(p), r * Vector3::Scale(s, p), 1e-4f));
  }
  EXPECT_EQ(m.GetPosition(), t);
  // Column-major storage: the translation sits in elements 12..14.
  EXPECT_EQ(m.m[12], 10.0f);
  // Row 0, column 3 is the same element as m[12], since 3 * 4 + 0 = 12.
  EXPECT_EQ(m(0, 3), 10.0f);
  EXPECT_TRUE(
      ApproxEqual(m, Matrix4x4::Translate(t) * Matrix4x4::Rotate(r) * Matrix4x4::Scale(s), 1e-5f));
}

TEST(Matrix4x4Test, InverseUndoesTransform) {
  Matrix4x4 m = Matrix4x4::TRS({1, -2, 3}, Quaternion::Euler(20, 40, 60), {2, 0.5f, 3});
  Matrix4x4 inv = m.Inverse();
  EXPECT_TRUE(ApproxEqual(m * inv, Matrix4x4::Identity(), 1e-5f));
  EXPECT_TRUE(ApproxEqual(inv * m, Matrix4x4::Identity(), 1e-5f));
  Vector3 p(4, 5, 6);
  EXPECT_TRUE(ApproxEqual(inv.MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p, 1e-4f));
  // The determinant is the product of the scales, 2 * 0.5 * 3 = 3, as a rotation contributes 1.
  EXPECT_NEAR(m.Determinant(), 3.0f, 1e-4f);
}

TEST(Matrix4x4Test, SingularMatrixHasNoInverse) {
  // A zero scale on y flattens space, which makes the determinant 0.
  Matrix4x4 flat = Matrix4x4::Scale({1, 0, 1});
  Matrix4x4 out = Matrix4x4::Identity();
  EXPECT_FALSE(flat.TryInverse(out));
  EXPECT_EQ(out, Matrix4x4::Identity());  // untouched on failure
  // Inverse has no way to report failure and returns a default-constructed matrix, so code that
  // must notice a singular matrix needs TryInverse.
  EXPECT_EQ(flat.Inverse(), Matrix4x4{});
}

TEST(Matrix4x4Test, TransposeAndProductOrder) {
  Matrix4x4 m;
  // Distinct values in all sixteen elements make a misplaced one show up.
  for (int i = 0; i < 16; ++i) {
    m.m[i] = static_cast<float>(i);
  }
  Matrix4x4 t = m.Transpose();
  EXPECT_EQ(t(1, 2), m(2, 1));
  EXPECT_EQ(t.Transpose(), m);
  EXPECT_EQ(m.GetRow(1), t.GetColumn(1));
  // Translate then rotate differs from rotate then translate.
  Matrix4x4 tr = Matrix4x4::Translate({1, 0, 0}) * Matrix4x4::Rotate(Quaternion::Euler(0, 90, 0));
  // The rotation applies first and turns forward into (1, 0, 0), then the translation adds 1 to x.
  EXPECT_TRUE(ApproxEqual(tr.MultiplyPoint3x4(Vector3::Forward()), Vector3(2, 0, 0)));
  Matrix4x4 rt = Matrix4x4::Rotate(Quaternion::Euler(0, 90, 0)) * Matrix4x4::Translate({1, 0, 0});
  // Here the point moves to (1, 0, 1) before the turn, which sends z to x and x to -z.
  EXPECT_TRUE(ApproxEqual(rt.MultiplyPoint3x4(Vector3::Forward()), Vector3(1, 0, -1)));
}

TEST(Matrix4x4Test, OrthoMapsBoxToUnitCube) {
  Matrix4x4 o = Matrix4x4::Ortho(-4, 4, -2, 2, 0.1f, 100);
  // The view looks down negative z: the near plane at z = -0.1 maps to -1 and the far plane at
  // -100 to 1.
  EXPECT_TRUE(ApproxEqual(o.MultiplyPoint({-4, -2, -0.1f}), Vector3(-1, -1, -1), 1e-5f));
  EXPECT_TRUE(ApproxEqual(o.MultiplyPoint({4, 2, -100}), Vector3(1, 1, 1), 1e-5f));
  EXPECT_TRUE(ApproxEqual(o.MultiplyPoint({0, 0, -50.05f}), Vector3(0, 0, 0), 1e-5f));
}

TEST(Matrix4x4Test, MultiplyPointDividesByW) {
  Matrix4x4 m = Matrix4x4::Identity();
  // This makes w equal 2 for the transformed point. MultiplyPoint divides by it, while
  // MultiplyPoint3x4 ignores the bottom row and so suits affine matrices.
  m(3, 3) = 2.0f;
  EXPECT_EQ(m.MultiplyPoint({2, 4, 6}), Vector3(1, 2, 3));
  EXPECT_EQ(m.MultiplyPoint3x4({2, 4, 6}), Vector3(2, 4, 6));
}

}  // namespace
}  // namespace engine
