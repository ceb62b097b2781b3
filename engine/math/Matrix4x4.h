/*
 * Stores transforms and applies them to vectors. Points pick up the translation column, directions
 * skip it, and the projective variant also divides by w.
 */
#pragma once
#include "engine/math/Quaternion.h"

namespace ih {

// Column-major 4×4 matrix (m[col][row]) for affine transforms and projections.
struct Matrix4x4 {
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

  static Matrix4x4 identity() { return {}; }
  static Matrix4x4 TRS(Vector3 t, const Quaternion& r, Vector3 s);
  Matrix4x4 operator*(const Matrix4x4& o) const;
  // Ignores the bottom row and does no divide, so projection matrices need MultiplyPoint4.
  Vector3 MultiplyPoint(Vector3 p) const {
    return {m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z + m[3][0],
            m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z + m[3][1],
            m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z + m[3][2]};
  }
  Vector3 MultiplyVector(Vector3 v) const {
    return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z, m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
            m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
  }
  // Full projective multiply (divides by w).
  Vector3 MultiplyPoint4(Vector3 p, float* wOut = nullptr) const;
  Matrix4x4 inverse() const;
  // Sixteen contiguous floats, column after column: data()[12] is m[3][0], the x translation.
  const float* data() const { return &m[0][0]; }
};

}  // namespace ih
