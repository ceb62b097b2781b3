/*
 * Checks the angle, interpolation, projection and stepping functions of Vector3 and Vector2
 * against results worked out by hand. Table-driven tests print the inputs or name of the current
 * case through SCOPED_TRACE, so a failure can be traced to its row. Results that pass through
 * rounding are compared with a tolerance, while landing on an end point or target is compared
 * exactly, since callers may test for it with ==.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Vector.h"
#include "engine/math/testing/MathMatchers.h"

namespace ih {
namespace {

using ih::testing::Vec3Near;

// The sign is that of cross(from, to) along the axis. Forward (0,0,1) to up (0,1,0) has the cross
// product (-1,0,0), which points against right, hence -90.
TEST(Vector3Test, AngleAndSignedAngleFollowTheLeftHandedAxes) {
  struct Case {
    Vector3 from, to, axis;
    float signedDeg;
  };
  const Case cases[] = {
      // turning from forward to right about up is a positive yaw
      {Vector3::forward(), Vector3::right(), Vector3::up(), 90},
      {Vector3::right(), Vector3::forward(), Vector3::up(), -90},
      {Vector3::forward(), Vector3::up(), Vector3::right(), -90},
      {Vector3::forward(), {1, 0, 1}, Vector3::up(), 45},
      {{2, 0, 0}, {0, 0, -5}, Vector3::up(), 90},  // right to back is also a positive yaw
      {Vector3::forward(), Vector3::back(), Vector3::up(), 180},
      {{1, 2, 3}, {2, 4, 6}, Vector3::up(), 0},
      // tiny angles, where acos of a dot product rounds to zero
      {{1, 0, 0}, {1, 0, 1e-4f}, Vector3::down(), 0.00572958f},
      {Vector3::forward(), {0.0001745329f, 0, 1}, Vector3::up(), 0.01f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to << " about " << c.axis);
    // The tolerance is a thousandth of the angle but at least 1e-4 degrees: 0.09 for 90 degrees,
    // 1e-4 for the tiny angles. A result rounded to zero would therefore still fail the 0.0057
    // degree case.
    float tol = std::fmax(1e-4f, std::fabs(c.signedDeg) * 1e-3f);
    EXPECT_NEAR(Vector3::Angle(c.from, c.to), std::fabs(c.signedDeg), tol);
    EXPECT_NEAR(Vector3::SignedAngle(c.from, c.to, c.axis), c.signedDeg, tol);
  }
  // A zero vector has no direction; the angle is defined as 0 rather than NaN.
  EXPECT_EQ(Vector3::Angle(Vector3::zero(), Vector3::up()), 0.f);
}

TEST(Vector2Test, AnglesAndLerp) {
  EXPECT_NEAR(Vector2::SignedAngle({1, 0}, {0, 1}), 90, 1e-4f);
  EXPECT_NEAR(Vector2::SignedAngle({0, 1}, {1, 0}), -90, 1e-4f);
  EXPECT_NEAR(Vector2::Angle({1, 0}, {-3, 0}), 180, 1e-4f);
  EXPECT_NEAR(Vector2::Angle({1, 0}, {1, 1e-4f}), 0.00572958f, 1e-5f);
  // At t = 1 the plain a + (b - a) * t would miss the end: 1 - 1e8 rounds to -1e8 in float, and
  // adding 1e8 gives 0 instead of 1.
  EXPECT_EQ(Vector2::Lerp({0.389587909f, 1e8f}, {0.0503214635f, 1}, 1), Vector2(0.0503214635f, 1));
}

TEST(Vector3Test, MoveTowardsStopsOnTheTarget) {
  struct Case {
    Vector3 current, target;
    float maxDelta;
    Vector3 expected;
  };
  // In the second row the distance is 5, so a step of 2.5 goes half way to (1.5, 2, 0). The later
  // rows have a step longer than the distance, no distance at all, and a step that equals the
  // distance.
  const Case cases[] = {
      {{0, 0, 0}, {10, 0, 0}, 3, {3, 0, 0}},
      {{0, 0, 0}, {3, 4, 0}, 2.5f, {1.5f, 2, 0}},
      {{1, 1, 1}, {1, 1, 2}, 5, {1, 1, 2}},
      {{1, 1, 1}, {1, 1, 1}, 5, {1, 1, 1}},
      {{0, 0, 0}, {0, 0, 3}, 3, {0, 0, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.current << " -> " << c.target << " by " << c.maxDelta);
    EXPECT_THAT(Vector3::MoveTowards(c.current, c.target, c.maxDelta), Vec3Near(c.expected, 1e-5f));
  }
  // Arrival is exact so callers can compare against the target.
  EXPECT_EQ(Vector3::MoveTowards({0.1f, 0.2f, 0.3f}, {0.7f, -0.4f, 9.1f}, 100), Vector3(0.7f, -0.4f, 9.1f));
}

TEST(Vector3Test, ClampMagnitudeShortensOnlyLongVectors) {
  EXPECT_THAT(Vector3::ClampMagnitude({3, 4, 0}, 2.5f), Vec3Near(Vector3(1.5f, 2, 0), 1e-5f));
  // A vector no longer than the limit comes back bit for bit, including one whose length, 5,
  // equals it.
  EXPECT_EQ(Vector3::ClampMagnitude({3, 4, 0}, 5), Vector3(3, 4, 0));
  EXPECT_EQ(Vector3::ClampMagnitude({0.1f, 0, 0}, 5), Vector3(0.1f, 0, 0));
  // Length and limit are both zero here, so scaling by limit / length would give NaN.
  EXPECT_EQ(Vector3::ClampMagnitude(Vector3::zero(), 0), Vector3::zero());
}

// The part along the normal is n * dot(v, n) / dot(n, n), and the part across is what remains. For
// (3,4,5) on (0,10,0) that is 10 * 40 / 100 = 4, so the normal's length cancels out. With a zero
// normal the whole vector counts as lying across it.
TEST(Vector3Test, ProjectSplitsAVectorAlongAndAcrossANormal) {
  struct Case {
    Vector3 v, normal, along;
  };
  const Case cases[] = {
      {{3, 4, 5}, {0, 1, 0}, {0, 4, 0}},
      {{3, 4, 5}, {0, 10, 0}, {0, 4, 0}},  // normal need not be unit
      {{1, 0, 0}, {1, 1, 0}, {0.5f, 0.5f, 0}},
      {{1, 0, 0}, {0, 0, -2}, {0, 0, 0}},
      {{3, 4, 5}, {0, 0, 0}, {0, 0, 0}},  // no normal: nothing along it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.v << " on " << c.normal);
    EXPECT_THAT(Vector3::Project(c.v, c.normal), Vec3Near(c.along, 1e-5f));
    EXPECT_THAT(Vector3::ProjectOnPlane(c.v, c.normal), Vec3Near(c.v - c.along, 1e-5f));
  }
}

TEST(Vector3Test, LerpClampsAndLandsExactlyOnItsEnds) {
  // The y components differ by a factor of 1e8, so an end reached by adding a rounded difference
  // would not equal b.
  Vector3 a{0.389587909f, 1e8f, -3}, b{0.0503214635f, 1, 5};
  EXPECT_EQ(Vector3::Lerp(a, b, 1), b);
  EXPECT_EQ(Vector3::Lerp(a, b, 7), b);
  EXPECT_EQ(Vector3::Lerp(a, b, 0), a);
  EXPECT_EQ(Vector3::Lerp(a, b, -2), a);
  EXPECT_THAT(Vector3::Lerp({0, 0, 0}, {2, -4, 8}, 0.25f), Vec3Near(Vector3(0.5f, -1, 2), 1e-6f));
  // The unclamped form carries on past the end: 1.5 times 2 is 3.
  EXPECT_THAT(Vector3::LerpUnclamped({0, 0, 0}, {2, -4, 8}, 1.5f), Vec3Near(Vector3(3, -6, 12), 1e-6f));
}

struct RotateCase {
  const char* name;
  Vector3 current, target;
  // Two separate limits for one call: how far the direction may turn and how much the length may
  // change.
  float maxDegrees, maxMagnitude;
  Vector3 expected;
};

TEST(Vector3Test, RotateTowardsTurnsByAtMostTheStep) {
  // In the second row the length stays 2 while the direction turns 45 degrees, giving 2 * sin 45 =
  // sqrt(2) on both axes; the target's length of 5 has no effect because maxMagnitude is 0. In the
  // fourth row the length goes from 1 towards 3 but stops at 2.
  const RotateCase cases[] = {
      {"within the step reaches the target", {0, 0, 1}, {1, 0, 0}, 90, 0, {1, 0, 0}},
      {"partial turn keeps the length", {0, 0, 2}, {5, 0, 0}, 45, 0, {std::sqrt(2.f), 0, std::sqrt(2.f)}},
      {"length moves by at most maxMagnitude", {0, 0, 1}, {0, 0, 4}, 10, 1, {0, 0, 2}},
      {"turn and grow together", {0, 0, 1}, {3, 0, 0}, 90, 1, {2, 0, 0}},
      {"zero current grows straight to target", {0, 0, 0}, {0, 3, 0}, 10, 1, {0, 1, 0}},
      {"no angle step leaves the direction", {0, 0, 1}, {1, 0, 0}, 0, 0, {0, 0, 1}},
  };
  for (const RotateCase& c : cases) {
    SCOPED_TRACE(c.name);
    Vector3 r = Vector3::RotateTowards(c.current, c.target, c.maxDegrees * Mathf::Deg2Rad, c.maxMagnitude);
    EXPECT_THAT(r, Vec3Near(c.expected, 1e-5f));
  }
}

TEST(Vector3Test, RotateTowardsTurnsTheRightWayNearZeroAndHalfATurn) {
  // Exactly and nearly behind: the turn must start whatever axis is picked.
  const Vector3 behind[] = {{0, 0, -1}, {5e-6f, 0, -1}, {0, 3e-6f, -1}, {1e-4f, 0, -1}};
  for (Vector3 target : behind) {
    SCOPED_TRACE(::testing::Message() << "target " << target);
    Vector3 r = Vector3::RotateTowards(Vector3::forward(), target, 10 * Mathf::Deg2Rad, 0);
    EXPECT_NEAR(Vector3::Angle(Vector3::forward(), r), 10, 1e-3f);
    EXPECT_NEAR(r.magnitude(), 1, 1e-5f);
  }
  // A sliver off: the step still goes towards the target, not about a made-up axis.
  Vector3 r = Vector3::RotateTowards(Vector3::forward(), {5e-5f, 0, 1}, 1e-5f, 0);
  // The target is about 5e-5 radians away and the step is 1e-5, so x becomes about 1e-5. A y of
  // exactly 0 shows that the turn stayed in the plane of the two vectors.
  EXPECT_NEAR(r.x, 1e-5f, 1e-7f);
  EXPECT_EQ(r.y, 0.f);
}

// The angle to the target is about 150.8 degrees, so steps of 7 take 22 turns, the last of about
// 3.8 degrees. The length grows from 1 to about 2.29 within the first two steps, so the turn alone
// decides the count.
TEST(Vector3Test, RotateTowardsArrivesInWholeStepsAndNeverOvershoots) {
  const Vector3 target{-1, 0.5f, -2};
  const float total = Vector3::Angle(Vector3::forward(), target);
  const float step = 7;
  Vector3 v = Vector3::forward();
  int steps = 0;
  // The loop relies on exact arrival: v must become equal to the target, not just close. The limit
  // of 100 ends the loop if that doesn't happen.
  for (; steps < 100 && v != target; ++steps) {
    float before = Vector3::Angle(v, target);
    v = Vector3::RotateTowards(v, target, step * Mathf::Deg2Rad, 1);
    EXPECT_NEAR(before - Vector3::Angle(v, target), std::fmin(step, before), 1e-3f);
  }
  EXPECT_EQ(v, target);
  EXPECT_EQ(steps, static_cast<int>(std::ceil(total / step)));
}

TEST(Vector3Test, SlerpBlendsDirectionAndLength) {
  // Direction and length are blended separately: half way is 45 degrees, with length (1 + 2) / 2 =
  // 1.5. The factor is clamped, so 3 acts as 1 and -1 as 0.
  EXPECT_THAT(Vector3::Slerp({0, 0, 1}, {2, 0, 0}, 0.5f),
              Vec3Near(Vector3(std::sqrt(0.5f), 0, std::sqrt(0.5f)) * 1.5f, 1e-5f));
  EXPECT_THAT(Vector3::Slerp({0, 0, 1}, {2, 0, 0}, 3), Vec3Near(Vector3(2, 0, 0), 1e-5f));
  EXPECT_THAT(Vector3::Slerp({0, 0, 1}, {2, 0, 0}, -1), Vec3Near(Vector3(0, 0, 1), 1e-5f));
}

}  // namespace
}  // namespace ih
