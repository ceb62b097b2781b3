/*
 * Checks that quaternions built from angles, axes, directions or other quaternions turn vectors
 * the right way and stay unit length. Euler results are compared with an independent
 * double-precision calculation, and most other results by their effect on vectors or by the angle
 * between rotations, because q and -q mean the same turn. Exact equality is kept for cases where
 * callers may rely on it, such as identity results and arrival at a target. Much of the data sits
 * at awkward spots: steep pitch, opposite directions, zero or NaN vectors and tiny angles.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Quaternion.h"
#include "engine/math/testing/MathMatchers.h"

namespace ih {
namespace {

using ih::testing::IsUnit;
using ih::testing::SameRotation;
using ih::testing::Vec3Near;

// The ordinary rotation formulas in double, applied z, then x, then y.
Vector3 ReferenceEulerRotate(Vector3 eulerDeg, Vector3 v) {
  const double k = 3.14159265358979323846 / 180.0;
  double x = v.x, y = v.y, z = v.z;
  double c = std::cos(eulerDeg.z * k), s = std::sin(eulerDeg.z * k);
  // Each stage reads only the previous stage's output, so the order roll, pitch, yaw is fixed by
  // the data flow. Reusing c and s is fine because each stage finishes before they are reassigned.
  double x1 = x * c - y * s, y1 = x * s + y * c, z1 = z;
  c = std::cos(eulerDeg.x * k), s = std::sin(eulerDeg.x * k);
  double y2 = y1 * c - z1 * s, z2 = y1 * s + z1 * c, x2 = x1;
  c = std::cos(eulerDeg.y * k), s = std::sin(eulerDeg.y * k);
  // With yaw 90, c is 0 and s is 1, so (0, 0, 1) becomes (1, 0, 0): forward turns to the right.
  double x3 = x2 * c + z2 * s, z3 = -x2 * s + z2 * c, y3 = y2;
  return {float(x3), float(y3), float(z3)};
}

// Covers pitch at and just short of the poles, pitch beyond them (120, -170), negative angles and
// a full extra turn (720).
const Vector3 kEulerSamples[] = {
    {0, 0, 0},   {0, 90, 0},     {90, 0, 0},     {0, 0, 90},   {30, 45, 60},    {-45, 200, 10},
    {89, 30, 40}, {-89, 300, 350}, {10, 359.5f, 0.5f}, {0, 180, 0}, {0, 0, 180}, {120, 30, 40},
    {-170, -20, 720},
};

TEST(QuaternionTest, NamedTurnsFollowTheLeftHandedAxes) {
  struct Case {
    const char* name;
    Vector3 euler, v, expected;
  };
  const Case cases[] = {
      {"positive yaw turns forward to the right", {0, 90, 0}, Vector3::forward(), Vector3::right()},
      {"positive yaw turns right to the back", {0, 90, 0}, Vector3::right(), Vector3::back()},
      {"positive pitch puts the nose down", {90, 0, 0}, Vector3::forward(), Vector3::down()},
      {"positive pitch tips up forward", {90, 0, 0}, Vector3::up(), Vector3::forward()},
      {"positive roll lifts the right side", {0, 0, 90}, Vector3::right(), Vector3::up()},
      {"positive roll tips up to the left", {0, 0, 90}, Vector3::up(), Vector3::left()},
      // roll is applied before pitch, pitch before yaw
      {"roll, then pitch, then yaw", {90, 90, 90}, Vector3::right(), Vector3::right()},
      {"pitch before yaw", {90, 90, 0}, Vector3::up(), Vector3::right()},
  };
  // The combined cases fix the order. In the triple turn, right rolls to up, pitches to forward
  // and yaws back to right. In the pitch and yaw case, up pitches to forward and yaws to right;
  // with yaw first it would end at forward.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT(Quaternion::Euler(c.euler) * c.v, Vec3Near(c.expected, 1e-5f));
  }
}

TEST(QuaternionTest, EulerIsYawTimesPitchTimesRoll) {
  const Vector3 probes[] = {Vector3::forward(), Vector3::right(), Vector3::up(), {1, -2, 3}};
  for (Vector3 e : kEulerSamples) {
    SCOPED_TRACE(::testing::Message() << "euler " << e);
    Quaternion q = Quaternion::Euler(e);
    EXPECT_TRUE(IsUnit(q));
    for (Vector3 p : probes) EXPECT_THAT(q * p, Vec3Near(ReferenceEulerRotate(e, p), 1e-5f)) << p;
  }
}

TEST(QuaternionTest, EulerAnglesReturnTheAnglesAwayFromTheSingularity) {
  for (Vector3 e : kEulerSamples) {
    float pitch = Mathf::DeltaAngle(0, e.x);
    // Skips pitches near or beyond ±90, where another set of angles can describe the same rotation
    // and the input need not come back. Samples such as 90, 120 and -170 are left to the rebuild
    // test below.
    if (std::fabs(pitch) >= 89.5f) continue;
    SCOPED_TRACE(::testing::Message() << "euler " << e);
    Vector3 back = Quaternion::Euler(e).eulerAngles();
    for (int i = 0; i < 3; ++i) {
      // Compared as a turn, so an input of -45 matches a returned 315 and 720 matches 0.
      EXPECT_NEAR(Mathf::DeltaAngle(e[i], back[i]), 0, 2e-3f) << "axis " << i << " gave " << back[i];
      EXPECT_GE(back[i], 0.f) << "axis " << i;
      EXPECT_LT(back[i], 360.f) << "axis " << i;
      // Negative zero passes the >= 0 check, so the sign bit is tested separately.
      EXPECT_FALSE(std::signbit(back[i])) << "axis " << i;
    }
  }
}

TEST(QuaternionTest, EulerAnglesRebuildTheSameRotationEverywhere) {
  // At a pitch of ±90, yaw and roll turn about the same axis and many angle sets give one
  // rotation. These inputs sit on, just before and just past the poles, so only the rebuilt
  // rotation can be compared, not the angles.
  const Vector3 extra[] = {{90, 30, 40}, {-90, 10, 20}, {89.8f, 30, 40}, {89.99f, 30, 40}, {-89.9f, 250, 10},
                           {90.2f, 5, 5}, {270, 0, 0},  {180, 0, 0}};
  auto check = [](Vector3 e) {
    SCOPED_TRACE(::testing::Message() << "euler " << e);
    Quaternion q = Quaternion::Euler(e);
    Vector3 back = q.eulerAngles();
    EXPECT_THAT(Quaternion::Euler(back), SameRotation(q, 0.01)) << "angles " << back;
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0.f);
      EXPECT_LT(back[i], 360.f);
    }
  };
  for (Vector3 e : kEulerSamples) check(e);
  for (Vector3 e : extra) check(e);
}

TEST(QuaternionTest, LookRotationPointsForwardAndKeepsUpClose) {
  struct Case {
    Vector3 forward, up;
  };
  // Directions are deliberately not all unit length, and some up vectors are not perpendicular to
  // forward.
  const Case cases[] = {
      {{0, 0, 1}, {0, 1, 0}},  {{1, 0, 0}, {0, 1, 0}},   {{0, 0, -1}, {0, 1, 0}},  {{1, 1, 1}, {0, 1, 0}},
      {{3, -4, 0.5f}, {0, 1, 0}}, {{0, 0, 5}, {0, 7, 0}}, {{0, 0, 1}, {1, 1, 0}},  {{1, 0, 0}, {0, 0, 1}},
      {{-2, 0.1f, 3}, {0.3f, -1, 0.2f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "forward " << c.forward << " up " << c.up);
    Quaternion q = Quaternion::LookRotation(c.forward, c.up);
    EXPECT_TRUE(IsUnit(q));
    EXPECT_THAT(q * Vector3::forward(), Vec3Near(c.forward.normalized(), 1e-5f));
    // Only the part of up perpendicular to forward can be kept. For forward (1, 1, 1) and up (0,
    // 1, 0) that part is (-1/3, 2/3, -1/3), which is then normalized.
    EXPECT_THAT(q * Vector3::up(), Vec3Near(Vector3::ProjectOnPlane(c.up, c.forward).normalized(), 1e-5f));
  }
  // Exact comparison, so the negated quaternion would fail here even though it is the same
  // rotation.
  EXPECT_EQ(Quaternion::LookRotation(Vector3::forward()), Quaternion::identity());
  EXPECT_THAT(Quaternion::LookRotation(Vector3::right()), SameRotation(Quaternion::Euler(0, 90, 0), 1e-3));
}

TEST(QuaternionTest, LookRotationWithDegenerateInputIsStillARotation) {
  const float nan = std::nanf("");
  struct Case {
    const char* name;
    Vector3 forward, up;
  };
  // In these cases forward and up do not span a plane, or hold NaN, so a cross product of them
  // gives no usable axis.
  const Case cases[] = {
      {"zero forward", {0, 0, 0}, {0, 1, 0}},
      {"forward along up", {0, 3, 0}, {0, 1, 0}},
      {"forward against up", {0, -1, 0}, {0, 1, 0}},
      {"forward along a tilted up", {1, 1, 0}, {2, 2, 0}},
      {"forward along z up", {0, 0, 1}, {0, 0, 1}},
      {"zero up", {1, -1, 2}, {0, 0, 0}},
      {"not-a-number up", {1, -1, 2}, {nan, 0, 0}},
      {"not-a-number forward", {nan, 0, 1}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Quaternion q = Quaternion::LookRotation(c.forward, c.up);
    // Fatal, so the test stops here if the result is NaN or not unit length.
    ASSERT_TRUE(IsUnit(q)) << q;
    Vector3 f = c.forward.normalized();
    // A zero or NaN forward normalizes to zero and leaves no direction to check, so unit length is
    // enough. With a bad up but a usable forward, the rotation must still point along forward.
    if (f != Vector3::zero()) {
      EXPECT_THAT(q * Vector3::forward(), Vec3Near(f, 1e-5f));
    }
  }
}

TEST(QuaternionTest, FromToRotationTakesTheShortestTurn) {
  struct Case {
    Vector3 from, to;
  };
  // Includes parallel, exactly opposite and almost opposite pairs. For opposite vectors the cross
  // product vanishes, so the half turn needs an axis found some other way.
  const Case cases[] = {
      {{1, 0, 0}, {0, 1, 0}},  {{0, 0, 1}, {1, 0, 0}},   {{0, 0, 3}, {0, 0, 7}},   {{1, 2, 3}, {-3, 0.5f, 2}},
      {{0, 0, 1}, {0, 0, -1}}, {{1, 0, 0}, {-4, 0, 0}}, {{0, 1, 0}, {0, -1, 0}}, {{0, 0, 1}, {1e-4f, 0, -1}},
      {{1, 1, 0}, {-1, -1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to);
    Quaternion q = Quaternion::FromToRotation(c.from, c.to);
    EXPECT_TRUE(IsUnit(q));
    EXPECT_THAT(q * c.from.normalized(), Vec3Near(c.to.normalized(), 2e-4f));
    // Landing on the target is not enough, since an extra spin about it would go unnoticed. The
    // total turn must equal the angle between the vectors, which is the smallest possible.
    EXPECT_NEAR(ih::testing::RotationGapDegrees(Quaternion::identity(), q), Vector3::Angle(c.from, c.to), 2e-2);
  }
  // A zero vector has no direction to turn from, so no turn is expected.
  EXPECT_EQ(Quaternion::FromToRotation(Vector3::zero(), Vector3::up()), Quaternion::identity());
}

TEST(QuaternionTest, AngleAxisTurnsAboutAnyLengthOfAxis) {
  EXPECT_THAT(Quaternion::AngleAxis(90, Vector3::up()) * Vector3::forward(), Vec3Near(Vector3::right(), 1e-6f));
  // The axis has length 5, and the result must match a plain 90 degree yaw.
  EXPECT_THAT(Quaternion::AngleAxis(90, {0, 5, 0}), SameRotation(Quaternion::Euler(0, 90, 0), 1e-4));
  EXPECT_THAT(Quaternion::AngleAxis(-30, {1, 0, 0}), SameRotation(Quaternion::Euler(-30, 0, 0), 1e-4));
  // A vector lying along the axis must not move.
  EXPECT_THAT(Quaternion::AngleAxis(45, {1, 1, 0}) * Vector3(1, 1, 0), Vec3Near(Vector3(1, 1, 0), 1e-6f));
  EXPECT_EQ(Quaternion::AngleAxis(45, Vector3::zero()), Quaternion::identity());
}

TEST(QuaternionTest, AngleIsTheSmallestTurnBetweenRotations) {
  struct Case {
    Quaternion a, b;
    float expected;
  };
  const Quaternion q = Quaternion::Euler(20, 30, 40);
  // Covers q against -q, which is no turn at all, and yaw 270, which is 90 the other way. In the
  // 0.01 degree case the cosine of the half angle rounds to 1 in float, so acos of the dot product
  // would report 0.
  const Case cases[] = {
      {Quaternion::identity(), Quaternion::identity(), 0},
      {q, q, 0},
      {q, {-q.x, -q.y, -q.z, -q.w}, 0},
      {Quaternion::identity(), Quaternion::Euler(0, 90, 0), 90},
      {Quaternion::identity(), Quaternion::Euler(0, 270, 0), 90},
      {Quaternion::identity(), Quaternion::Euler(0, 180, 0), 180},
      {Quaternion::Euler(0, 350, 0), Quaternion::Euler(0, 10, 0), 20},
      {q, q * Quaternion::AngleAxis(25, {1, 2, 3}), 25},
      {Quaternion::identity(), Quaternion::AngleAxis(0.01f, Vector3::up()), 0.01f},
      {q, q * Quaternion::AngleAxis(0.05f, Vector3::right()), 0.05f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a << " to " << c.b);
    // The tolerance is a thousandth of the angle but at least 0.001: 180 allows 0.18, while 0.01
    // allows 0.001, tight enough that an answer of 0 fails.
    float tol = std::fmax(1e-3f, c.expected * 1e-3f);
    EXPECT_NEAR(Quaternion::Angle(c.a, c.b), c.expected, tol);
    EXPECT_NEAR(Quaternion::Angle(c.b, c.a), c.expected, tol);
  }
}

TEST(QuaternionTest, RotateTowardsStepsAndReturnsTheTargetItself) {
  struct Case {
    Quaternion from, to;
    float maxDegrees;
  };
  const Case cases[] = {
      {Quaternion::identity(), Quaternion::Euler(0, 90, 0), 30},
      {Quaternion::identity(), Quaternion::Euler(0, 90, 0), 90},
      {Quaternion::identity(), Quaternion::Euler(0, 90, 0), 400},
      // stored with a negative dot against `from`, so a slerp lands on -to
      {Quaternion::identity(), Quaternion::Euler(0, 200, 0), 300},
      {Quaternion::identity(), Quaternion::Euler(0, 200, 0), 50},
      {Quaternion::Euler(10, 200, 30), Quaternion::Euler(-40, 20, 5), 1},
      {Quaternion::Euler(10, 200, 30), Quaternion::Euler(10, 200, 30), 0},
      {Quaternion::Euler(10, 20, 30), Quaternion::Euler(10, 20, 30.02f), 0.01f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to << " by " << c.maxDegrees);
    const double total = ih::testing::RotationGapDegrees(c.from, c.to);
    Quaternion r = Quaternion::RotateTowards(c.from, c.to, c.maxDegrees);
    EXPECT_TRUE(IsUnit(r));
    if (c.maxDegrees >= total) {
      // Arrival must return the stored target, not its negation, because a caller's loop may wait
      // for == as the next test does.
      EXPECT_EQ(r, c.to);
    } else {
      EXPECT_NEAR(ih::testing::RotationGapDegrees(c.from, r), c.maxDegrees, 1e-3);
      // Checking both gaps shows that the result lies on the short arc. Yaw 0 to 200 is a 160
      // degree gap, so a step of 50 must leave 110; going the long way would leave 150.
      EXPECT_NEAR(ih::testing::RotationGapDegrees(r, c.to), total - c.maxDegrees, 1e-3);
    }
  }
}

TEST(QuaternionTest, RotateTowardsArrivesInWholeSteps) {
  const Quaternion target = Quaternion::Euler(-30, 160, 20);
  const double total = ih::testing::RotationGapDegrees(Quaternion::identity(), target);
  Quaternion q = Quaternion::identity();
  int steps = 0;
  // The cap ends the loop if equality is never reached, and the count check then fails, since a
  // gap of at most 180 needs no more than 36 steps.
  while (steps < 1000 && !(q == target)) {
    q = Quaternion::RotateTowards(q, target, 5);
    ++steps;
  }
  // Rounded up because the last step may cover less than 5 degrees.
  EXPECT_EQ(steps, static_cast<int>(std::ceil(total / 5)));
}

TEST(QuaternionTest, SlerpFollowsTheShortArcAndClamps) {
  const Quaternion a = Quaternion::Euler(0, 10, 0), b = Quaternion::Euler(0, 110, 0);
  // The arc from 10 to 110 spans 100 degrees, so t = 0.5 gives 60 and t = 0.25 gives 35.
  EXPECT_THAT(Quaternion::Slerp(a, b, 0.5f), SameRotation(Quaternion::Euler(0, 60, 0), 1e-3));
  EXPECT_THAT(Quaternion::Slerp(a, b, 0.25f), SameRotation(Quaternion::Euler(0, 35, 0), 1e-3));
  EXPECT_THAT(Quaternion::Slerp(a, b, 2), SameRotation(b, 1e-3));
  EXPECT_THAT(Quaternion::Slerp(a, b, -1), SameRotation(a, 1e-3));
  // Without the clamp, t = 1.5 carries on past b by half the arc, to 160.
  EXPECT_THAT(Quaternion::SlerpUnclamped(a, b, 1.5f), SameRotation(Quaternion::Euler(0, 160, 0), 1e-3));
  // 350 to 10 goes through 0, whichever sign the target was stored with
  const Quaternion c = Quaternion::Euler(0, 350, 0), d = Quaternion::Euler(0, 10, 0);
  // d and -d are the same rotation, but their dot products with c have opposite signs, so the two
  // calls cover both the flipped and the unflipped case.
  const Quaternion negD{-d.x, -d.y, -d.z, -d.w};
  EXPECT_THAT(Quaternion::Slerp(c, d, 0.5f), SameRotation(Quaternion::identity(), 1e-3));
  EXPECT_THAT(Quaternion::Slerp(c, negD, 0.5f), SameRotation(Quaternion::identity(), 1e-3));
  EXPECT_THAT(Quaternion::Lerp(c, negD, 0.5f), SameRotation(Quaternion::identity(), 1e-3));
  // nearly equal rotations take the cheap path and must stay unit
  Quaternion near = Quaternion::Slerp(a, Quaternion::Euler(0, 10.5f, 0), 0.5f);
  EXPECT_TRUE(IsUnit(near));
  // Halfway across a gap of 0.5 degrees is 10.25, so returning either end would fail.
  EXPECT_THAT(near, SameRotation(Quaternion::Euler(0, 10.25f, 0), 1e-3));
}

}  // namespace
}  // namespace ih
