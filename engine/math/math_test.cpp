// Scalar helpers, Bounds and Matrix4x4.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/math/Bounds.h"
#include "engine/math/Mathf.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/testing/MathMatchers.h"

namespace ih {
namespace {

using ih::testing::Vec3Near;

struct AngleCase {
  float current, target, expected;
};

// The turn is the difference wrapped into 0..360, less 360 when it exceeds 180: 10 to 350 wraps to
// 340 and so gives -20. An exact half turn isn't above 180, which is why both 0 to 180 and 180 to
// 0 expect +180.
TEST(MathfTest, DeltaAngleIsTheShortestSignedTurn) {
  const AngleCase cases[] = {
      {10, 350, -20},  {350, 10, 20},  {45, 45, 0},     {0, 190, -170}, {0, 170, 170},
      {720, 10, 10},   {-725, 5, 10},  {10, -340, 10},  {0, 180, 180},  {180, 0, 180},
      {90, -90, 180},  {0.5f, 359.5f, -1},
  };
  for (const AngleCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.current << " -> " << c.target);
    float d = Mathf::DeltaAngle(c.current, c.target);
    EXPECT_NEAR(d, c.expected, 1e-4f);
    // The range is checked apart from the value, since the tolerance above would let a result
    // slightly past 180 through.
    EXPECT_GE(d, -180.f);
    EXPECT_LE(d, 180.f);
  }
}

// Negative inputs wrap upwards because the quotient is floored: -10 over 360 floors to -1, so one
// length is added and 350 comes out, where a truncating remainder would leave -10. Whole multiples
// of the length land on 0, not on the length itself.
TEST(MathfTest, RepeatWrapsIntoTheLength) {
  struct Case {
    float t, length, expected;
  };
  const Case cases[] = {
      {370, 360, 10}, {-10, 360, 350}, {0, 360, 0},      {720, 360, 0},
      {2.5f, 1, 0.5f}, {-0.25f, 1, 0.75f}, {-3, 2, 1}, {5.5f, 5.5f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "Repeat(" << c.t << ", " << c.length << ")");
    EXPECT_NEAR(Mathf::Repeat(c.t, c.length), c.expected, 1e-5f);
  }
}

// A remaining distance equal to maxDelta already counts as arrival, as in 0 to 3 by 3. With less
// left than one step, as in 0 to 2 by 3, the target itself is returned, so the value can't swing
// round it.
TEST(MathfTest, MoveTowardsStepsWithoutOvershooting) {
  struct Case {
    float current, target, maxDelta, expected;
  };
  const Case cases[] = {
      {0, 10, 3, 3}, {10, 0, 3, 7}, {0, 2, 3, 2}, {0, 3, 3, 3}, {5, 5, 1, 5}, {-1, -4, 0.5f, -1.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.current << " -> " << c.target << " by " << c.maxDelta);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(c.current, c.target, c.maxDelta), c.expected);
  }
}

TEST(MathfTest, LerpClampsAndLandsExactlyOnItsEnds) {
  struct Case {
    float a, b, t, expected;
  };
  // The 1e8 rows are sensitive to rounding: 1 - 1e8 isn't representable as a float and becomes
  // -1e8, so a + (b - a) * 1 would give 0 instead of 1.
  const Case cases[] = {
      {0, 10, 0.5f, 5},     {10, -10, 0.25f, 5}, {0, 10, 1.5f, 10}, {0, 10, -1, 0},
      {3, 3, 0.7f, 3},      {1e8f, 1, 1, 1},     {1e8f, 1, 0, 1e8f},
      // a + (b - a) * 1 misses b by an ulp for these
      {0.389587909f, 0.0503214635f, 1, 0.0503214635f}, {0.212688819f, 0.471683353f, 1, 0.471683353f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "Lerp(" << c.a << ", " << c.b << ", " << c.t << ")");
    // Values of t outside 0..1 clamp to an end, so they must match exactly too. Only points
    // strictly between the ends get the few ulps that EXPECT_FLOAT_EQ allows.
    if (c.t <= 0 || c.t >= 1)
      EXPECT_EQ(Mathf::Lerp(c.a, c.b, c.t), c.expected);
    else
      EXPECT_FLOAT_EQ(Mathf::Lerp(c.a, c.b, c.t), c.expected);
  }
  EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(0, 10, 1.5f), 15);
}

// Both even and odd neighbours are covered, because rounding halves away from zero would agree on
// 3.5 and 1.5 but turn 2.5 into 3. The result depends on nearbyint running in the default rounding
// mode.
TEST(MathfTest, RoundToIntSendsHalvesToEven) {
  struct Case {
    float v;
    int expected;
  };
  const Case cases[] = {{2.5f, 2}, {3.5f, 4}, {0.5f, 0}, {1.5f, 2}, {-2.5f, -2}, {-3.5f, -4},
                        {2.4f, 2}, {2.6f, 3}, {-2.6f, -3}, {7, 7}};
  for (const Case& c : cases) EXPECT_EQ(Mathf::RoundToInt(c.v), c.expected) << c.v;
}

// Rounding comes first and the range check second, so each of the three functions shares the same
// limits. The last row tells them apart on a negative half: -1.5 rounds to the even -2, floors to
// -2 and ceils to -1.
TEST(MathfTest, FloatToIntStaysAtTheIntLimitsAndReadsNanAsZero) {
  constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    float v;
    int round, floor, ceil;
  };
  const Case cases[] = {{3e9f, kMax, kMax, kMax},
                        {-3e9f, kMin, kMin, kMin},
                        {kInf, kMax, kMax, kMax},
                        {-kInf, kMin, kMin, kMin},
                        {std::numeric_limits<float>::quiet_NaN(), 0, 0, 0},
                        {2147483520.f, 2147483520, 2147483520, 2147483520},  // the largest float below 2^31
                        {-2147483648.f, kMin, kMin, kMin},
                        {-1.5f, -2, -2, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(Mathf::RoundToInt(c.v), c.round) << c.v;
    EXPECT_EQ(Mathf::FloorToInt(c.v), c.floor) << c.v;
    EXPECT_EQ(Mathf::CeilToInt(c.v), c.ceil) << c.v;
  }
}

// A sum can overflow only when both operands have the same sign, so the sign of b alone picks the
// limit. The mixed row kMin + kMax gives -1 without saturating.
TEST(MathfTest, SaturatingAddStopsAtTheIntLimits) {
  constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  struct Case {
    int a, b, expected;
  };
  const Case cases[] = {{2, 3, 5},           {kMax, 1, kMax},     {kMax - 5, 1000, kMax}, {kMax, 0, kMax},
                        {kMin, -1, kMin},    {kMin + 1, -10, kMin}, {kMax, -1, kMax - 1}, {kMin, kMax, -1},
                        {-7, 3, -4}};
  for (const Case& c : cases) EXPECT_EQ(Mathf::SaturatingAdd(c.a, c.b), c.expected) << c.a << " + " << c.b;
}

TEST(MathfTest, MoveTowardsAngleTakesTheShortWayAndArrives) {
  EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350, 10, 5), 355);
  EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(10, 350, 5), 5);
  // The angle isn't wrapped on the way: it goes 355, 360, 365 and ends at 370, not 10. That is why
  // arrival is checked through DeltaAngle instead of by comparing the values.
  float a = 350;
  for (int i = 0; i < 4; ++i) a = Mathf::MoveTowardsAngle(a, 10, 5);
  EXPECT_NEAR(Mathf::DeltaAngle(a, 10), 0, 1e-4f);
}

// ---- Bounds --------------------------------------------------------------------------------------

TEST(BoundsTest, EncapsulateGrowsOnlyTowardsTheNewPoint) {
  Bounds b({1, 1, 1}, {2, 2, 2});  // min (0,0,0), max (2,2,2)
  b.Encapsulate(Vector3{1, 1, 1});
  EXPECT_EQ(b, Bounds({1, 1, 1}, {2, 2, 2}));

  // Each axis grows by itself: x reaches up to 5, y down to -1, and z already covers 1. Centre and
  // size must follow the new corners, so x runs from 0 to 5 with its centre at 2.5.
  b.Encapsulate(Vector3{5, -1, 1});
  EXPECT_THAT(b.min(), Vec3Near(Vector3(0, -1, 0), 1e-6f));
  EXPECT_THAT(b.max(), Vec3Near(Vector3(5, 2, 2), 1e-6f));
  EXPECT_THAT(b.center, Vec3Near(Vector3(2.5f, 0.5f, 1), 1e-6f));
  EXPECT_THAT(b.size, Vec3Near(Vector3(5, 3, 2), 1e-6f));
}

TEST(BoundsTest, EncapsulateBoundsCoversBoth) {
  Bounds a({0, 0, 0}, {2, 2, 2});
  // The added box spans x 9..11, y -2..2 and z -0.5..0.5, so it stretches x and y while z keeps
  // the wider -1..1 of the first box.
  a.Encapsulate(Bounds({10, 0, 0}, {2, 4, 1}));
  EXPECT_THAT(a.min(), Vec3Near(Vector3(-1, -2, -1), 1e-6f));
  EXPECT_THAT(a.max(), Vec3Near(Vector3(11, 2, 1), 1e-6f));

  Bounds inner({0, 0, 0}, {1, 1, 1});
  Bounds outer({0, 0, 0}, {4, 4, 4});
  outer.Encapsulate(inner);
  EXPECT_EQ(outer, Bounds({0, 0, 0}, {4, 4, 4}));
}

TEST(BoundsTest, ContainsIncludesTheFaces) {
  const Bounds b({0, 1, 0}, {2, 2, 4});  // x [-1,1], y [0,2], z [-2,2]
  struct Case {
    Vector3 p;
    bool inside;
  };
  const Case cases[] = {
      {{0, 1, 0}, true},     {{1, 2, 2}, true},       {{-1, 0, -2}, true},   {{1.001f, 1, 0}, false},
      {{0, -0.001f, 0}, false}, {{0, 1, 2.001f}, false}, {{0, 1, -2.001f}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(b.Contains(c.p), c.inside) << c.p;
}

// ---- Matrix4x4 -----------------------------------------------------------------------------------

struct TrsCase {
  Vector3 t, euler, s;
};
// From the identity to all parts at once; the uneven scales matter, since with a uniform scale
// swapping rotation and scale would go unnoticed.
const TrsCase kTrsCases[] = {
    {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
    {{3, -2, 5}, {0, 90, 0}, {1, 1, 1}},
    {{0, 0, 0}, {30, 45, 60}, {2, 3, 4}},
    {{-7, 1, 0.5f}, {-20, 200, 15}, {0.5f, 1, 2}},
};
// The origin shows the translation alone, each unit axis shows one column of the matrix, and the
// last point mixes them.
const Vector3 kPoints[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1.5f, -2, 3}};

TEST(Matrix4x4Test, TrsScalesThenRotatesThenTranslates) {
  for (const TrsCase& c : kTrsCases) {
    SCOPED_TRACE(::testing::Message() << "t " << c.t << " euler " << c.euler << " s " << c.s);
    Quaternion r = Quaternion::Euler(c.euler);
    Matrix4x4 m = Matrix4x4::TRS(c.t, r, c.s);
    for (Vector3 p : kPoints) {
      EXPECT_THAT(m.MultiplyPoint(p), Vec3Near(c.t + r * Vector3::Scale(c.s, p), 1e-4f)) << p;
      // A vector is a direction, so the translation must not reach it.
      EXPECT_THAT(m.MultiplyVector(p), Vec3Near(r * Vector3::Scale(c.s, p), 1e-4f)) << p;
      EXPECT_THAT(m.MultiplyPoint4(p), Vec3Near(m.MultiplyPoint(p), 1e-5f)) << p;
    }
  }
}

TEST(Matrix4x4Test, InverseUndoesTrs) {
  for (const TrsCase& c : kTrsCases) {
    SCOPED_TRACE(::testing::Message() << "t " << c.t << " euler " << c.euler << " s " << c.s);
    Matrix4x4 m = Matrix4x4::TRS(c.t, Quaternion::Euler(c.euler), c.s);
    Matrix4x4 inv = m.inverse();
    for (Vector3 p : kPoints) EXPECT_THAT(inv.MultiplyPoint(m.MultiplyPoint(p)), Vec3Near(p, 1e-4f)) << p;
    // The points above check the inverse applied after the matrix; this product checks it the
    // other way round. Elements are indexed column first.
    Matrix4x4 id = m * inv;
    for (int col = 0; col < 4; ++col)
      for (int row = 0; row < 4; ++row) EXPECT_NEAR(id.m[col][row], col == row ? 1.f : 0.f, 1e-5f);
  }
}

// Both matrices rotate and translate, so the two orders of multiplication give different points
// and a swapped product can't pass.
TEST(Matrix4x4Test, ProductAppliesTheRightHandSideFirst) {
  Matrix4x4 a = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(0, 90, 0), {2, 2, 2});
  Matrix4x4 b = Matrix4x4::TRS({-4, 0, 1}, Quaternion::Euler(30, 0, 10), {1, 0.5f, 1});
  for (Vector3 p : kPoints) EXPECT_THAT((a * b).MultiplyPoint(p), Vec3Near(a.MultiplyPoint(b.MultiplyPoint(p)), 1e-4f));
}

// A y scale of 0 flattens space and makes the determinant 0, so dividing by it would fill the
// result with infinities or NaN. Only finiteness is required here, not particular values.
TEST(Matrix4x4Test, SingularInverseStaysFinite) {
  Matrix4x4 flat = Matrix4x4::TRS({1, 2, 3}, Quaternion::identity(), {1, 0, 1});
  Matrix4x4 inv = flat.inverse();
  for (int i = 0; i < 16; ++i) EXPECT_TRUE(std::isfinite(inv.data()[i])) << i;
}

}  // namespace
}  // namespace ih
