/*
 * Builds, multiplies, inverts and prints 4x4 float matrices. TRS and Ortho fill a matrix from a
 * pose or a view volume, the product operators chain matrices and apply them to vectors, and
 * MultiplyPoint adds the perspective divide on top of the matrix-vector product. Determinant and
 * the inverses share one cofactor routine, so they agree on when a matrix is singular. Results are
 * built in fresh locals, and no state is kept between calls.
 */
#include "engine/math/matrix4x4.h"

#include <cmath>
#include <cstdio>

namespace engine {

// Normalising r first keeps a non-unit quaternion from adding its own scale; a near-zero one
// becomes the identity rotation. Elements 3, 7 and 11 are never written, so they keep their
// default 0 and the bottom row ends as 0 0 0 1, which MultiplyPoint3x4 relies on.
Matrix4x4 Matrix4x4::TRS(Vector3 t, Quaternion r, Vector3 s) {
  Quaternion q = r.Normalized();
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  Matrix4x4 out;
  // Columns are the rotated, scaled basis vectors.
  out.m[0] = (1.0f - 2.0f * (yy + zz)) * s.x;
  // For 90 degrees about Y, q is (0, 0.7071, 0, 0.7071), so yy and wy are both 0.5. The first
  // column becomes (0, 0, -s.x) and the third (s.z, 0, 0): x turns to -z and z turns to x.
  out.m[1] = 2.0f * (xy + wz) * s.x;
  out.m[2] = 2.0f * (xz - wy) * s.x;
  out.m[4] = 2.0f * (xy - wz) * s.y;
  out.m[5] = (1.0f - 2.0f * (xx + zz)) * s.y;
  out.m[6] = 2.0f * (yz + wx) * s.y;
  out.m[8] = 2.0f * (xz + wy) * s.z;
  out.m[9] = 2.0f * (yz - wx) * s.z;
  out.m[10] = (1.0f - 2.0f * (xx + yy)) * s.z;
  out.m[12] = t.x;
  out.m[13] = t.y;
  out.m[14] = t.z;
  out.m[15] = 1.0f;
  return out;
}

// Each pair of bounds must differ, since their differences are divisors.
Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear,
                           float zFar) {
  Matrix4x4 out = Identity();
  out(0, 0) = 2.0f / (right - left);
  out(1, 1) = 2.0f / (top - bottom);
  // The minus sign means the view looks down negative z. With zNear 1 and zFar 3 the scale is -1
  // and the offset -2, so z = -1 maps to -1 and z = -3 maps to 1.
  out(2, 2) = -2.0f / (zFar - zNear);
  out(0, 3) = -(right + left) / (right - left);
  out(1, 3) = -(top + bottom) / (top - bottom);
  out(2, 3) = -(zFar + zNear) / (zFar - zNear);
  return out;
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
  Vector4 r = *this * Vector4(p, 1.0f);
  // A zero w marks a point at infinity, which has no finite position; the undivided xyz is
  // returned to avoid dividing by zero.
  if (r.w == 0.0f) {
    return r.xyz();
  }
  return {r.x / r.w, r.y / r.w, r.z / r.w};
}

namespace {

// Adjugate of a column-major 4x4 matrix (cofactor expansion); det is returned separately.
void Adjugate(const float* a, float* inv, float& det) {
  // Each entry is a signed 3x3 determinant, already placed at its transposed position. All of a is
  // read while inv is being written, so the two arrays must not overlap.
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] -
           a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] -
            a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] -
           a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
           a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
           a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
           a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
            a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
            a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  // Row 0 of the adjugate times column 0 of the matrix gives the determinant, so this reuses
  // cofactors computed above and must come after them.
  det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
}

}  // namespace

// Costs as much as an inversion, because the whole adjugate is computed and dropped. Call
// TryInverse directly when the inverse is needed too.
float Matrix4x4::Determinant() const {
  float inv[16];
  float det;
  Adjugate(m, inv, det);
  return det;
}

// The adjugate goes to a local array first, so result may be this same matrix, and it is left
// untouched on failure.
bool Matrix4x4::TryInverse(Matrix4x4& result) const {
  float inv[16];
  float det;
  Adjugate(m, inv, det);
  // Only an exact zero or a NaN or infinite determinant is refused; a tiny but nonzero one still
  // goes through.
  if (det == 0.0f || !std::isfinite(det)) {
    return false;
  }
  // For a uniform scale by 2 the determinant is 8 and inv[0] is 2 * 2 * 1 = 4, so the result is 4
  // / 8 = 0.5.
  float k = 1.0f / det;
  for (int i = 0; i < 16; ++i) {
    result.m[i] = inv[i] * k;
  }
  return true;
}

Matrix4x4 Matrix4x4::Inverse() const {
  Matrix4x4 out;
  // Callers that must tell failure from a result should use TryInverse, as only its return value
  // reports it.
  if (!TryInverse(out)) {
    return Matrix4x4{};
  }
  return out;
}

Matrix4x4 Matrix4x4::Transpose() const {
  Matrix4x4 out;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      out(r, c) = (*this)(c, r);
    }
  }
  return out;
}

std::string Matrix4x4::ToString() const {
  std::string out;
  char line[96];
  for (int r = 0; r < 4; ++r) {
    std::snprintf(line, sizeof line, "%.5f\t%.5f\t%.5f\t%.5f\n", (*this)(r, 0), (*this)(r, 1),
                  (*this)(r, 2), (*this)(r, 3));
    out += line;
  }
  return out;
}

// Each element is row r of a times column c of b, so order matters: b acts on a point first.
// Writing to a separate matrix keeps a = a * b correct.
Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
  Matrix4x4 out;
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      out(r, c) = a(r, 0) * b(0, c) + a(r, 1) * b(1, c) + a(r, 2) * b(2, c) + a(r, 3) * b(3, c);
    }
  }
  return out;
}

Vector4 operator*(const Matrix4x4& a, Vector4 v) {
  return {a(0, 0) * v.x + a(0, 1) * v.y + a(0, 2) * v.z + a(0, 3) * v.w,
          a(1, 0) * v.x + a(1, 1) * v.y + a(1, 2) * v.z + a(1, 3) * v.w,
          a(2, 0) * v.x + a(2, 1) * v.y + a(2, 2) * v.z + a(2, 3) * v.w,
          a(3, 0) * v.x + a(3, 1) * v.y + a(3, 2) * v.z + a(3, 3) * v.w};
}

// Exact comparison: 0 and -0 are equal, while a matrix holding a NaN differs even from itself.
bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
  for (int i = 0; i < 16; ++i) {
    if (a.m[i] != b.m[i]) {
      return false;
    }
  }
  return true;
}

// The tolerance is absolute and applies to each element alone, so large translations may need a
// larger eps than rotation entries.
bool ApproxEqual(const Matrix4x4& a, const Matrix4x4& b, float eps) {
  for (int i = 0; i < 16; ++i) {
    if (std::fabs(a.m[i] - b.m[i]) > eps) {
      return false;
    }
  }
  return true;
}

}  // namespace engine
