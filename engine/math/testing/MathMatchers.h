#pragma once
// gmock matchers for vectors and rotations, usable by any module's tests.
#include <gmock/gmock.h>

#include <cmath>
#include <string>

#include "engine/math/Quaternion.h"

namespace ih::testing {

// Every component of the vector within `tol` of `expected`.
MATCHER_P2(Vec3Near, expected, tol,
           std::string(negation ? "isn't" : "is") + " within " + ::testing::PrintToString(tol) + " of " +
               ::testing::PrintToString(Vector3(expected))) {
  Vector3 d = Vector3(arg) - Vector3(expected);
  *result_listener << "differs by " << d;
  return std::fabs(d.x) <= tol && std::fabs(d.y) <= tol && std::fabs(d.z) <= tol;
}

// Angle in degrees between two rotations, computed in double so it does not lean on the code under test.
inline double RotationGapDegrees(const Quaternion& a, const Quaternion& b) {
  double na = std::sqrt(double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z + double(a.w) * a.w);
  double nb = std::sqrt(double(b.x) * b.x + double(b.y) * b.y + double(b.z) * b.z + double(b.w) * b.w);
  double dot = (double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z + double(a.w) * b.w) / (na * nb);
  return 2.0 * std::acos(std::fmin(1.0, std::fabs(dot))) * 180.0 / 3.14159265358979323846;
}

inline bool IsUnit(const Quaternion& q, double tol = 1e-5) {
  double n = std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w);
  return std::fabs(n - 1.0) <= tol;
}

// Same rotation as `expected` (q and -q count as equal) within `tolDeg` degrees.
MATCHER_P2(SameRotation, expected, tolDeg,
           std::string(negation ? "isn't" : "is") + " the rotation " + ::testing::PrintToString(expected) +
               " within " + ::testing::PrintToString(tolDeg) + " degrees") {
  double gap = RotationGapDegrees(arg, expected);
  *result_listener << "which is " << gap << " degrees away";
  return gap <= tolDeg;
}

}  // namespace ih::testing
