#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

#include "engine/math/AnimationCurve.h"

namespace ih {

void PrintTo(const Keyframe& k, std::ostream* os) {
  *os << "{t " << k.time << ", v " << k.value << ", in " << k.inTangent << ", out " << k.outTangent << "}";
}

namespace {

struct Sample {
  float t, value;
};

void ExpectSamples(const AnimationCurve& curve, std::initializer_list<Sample> samples, float tol = 1e-5f) {
  for (const Sample& s : samples) EXPECT_NEAR(curve.Evaluate(s.t), s.value, tol) << "at t = " << s.t;
}

TEST(AnimationCurveTest, LinearCurveIsAStraightLineClampedAtItsEnds) {
  AnimationCurve c = AnimationCurve::Linear(1, 10, 3, 20);
  ExpectSamples(c, {{1, 10}, {1.5f, 12.5f}, {2, 15}, {2.9f, 19.5f}, {3, 20}, {0, 10}, {-100, 10}, {3.5f, 20}, {1e6f, 20}});
}

TEST(AnimationCurveTest, ZeroTangentsEaseInAndOut) {
  // Hermite with flat ends is 3s^2 - 2s^3.
  AnimationCurve c = AnimationCurve::EaseInOut(0, 0, 2, 4);
  ExpectSamples(c, {{0, 0}, {0.5f, 0.625f}, {1, 2}, {1.5f, 3.375f}, {2, 4}, {-1, 0}, {3, 4}});
  // flat at the start: a tenth of the way in, well under half of what a line gives (0.4)
  EXPECT_LT(c.Evaluate(0.2f), 0.2f);
}

TEST(AnimationCurveTest, TangentsShapeEachSegment) {
  // Middle key peaks with flat tangents; outer keys enter and leave with slope 2.
  AnimationCurve c({{0, 0, 0, 2}, {1, 1, 0, 0}, {3, 0, -1, 0}});
  // segment 0..1: h10 * dt * 2 + h01 * 1, at s = 0.5 -> 0.125*2 + 0.5
  // segment 1..3: h00 * 1 + h11 * dt * -1, at s = 0.5 -> 0.5 + (-0.125*2*-1)
  ExpectSamples(c, {{0, 0}, {0.5f, 0.75f}, {1, 1}, {2, 0.75f}, {3, 0}});
  // slope at the start follows the out tangent
  EXPECT_NEAR((c.Evaluate(1e-3f) - c.Evaluate(0)) / 1e-3f, 2, 1e-2f);
}

TEST(AnimationCurveTest, SingleKeyIsConstantAndNoKeysIsZero) {
  AnimationCurve one({{2, 7, 5, -5}});
  ExpectSamples(one, {{-10, 7}, {2, 7}, {10, 7}});
  AnimationCurve none;
  ExpectSamples(none, {{-1, 0}, {0, 0}, {5, 0}});
  ExpectSamples(AnimationCurve::Constant(0, 1, 3), {{-1, 3}, {0.5f, 3}, {2, 3}});
}

TEST(AnimationCurveTest, KeysGivenOutOfOrderAreSorted) {
  const Keyframe a{0, 0, 1, 1}, b{1, 1, 1, 1}, c{2, 4, 3, 3};
  AnimationCurve sorted({a, b, c});
  AnimationCurve shuffled({c, a, b});
  EXPECT_EQ(shuffled.keys(), sorted.keys());
  for (float t : {-1.f, 0.f, 0.3f, 1.f, 1.7f, 2.f, 3.f}) EXPECT_EQ(shuffled.Evaluate(t), sorted.Evaluate(t)) << t;

  AnimationCurve added;
  added.AddKey(c);
  added.AddKey(a);
  added.AddKey(b);
  EXPECT_EQ(added.keys(), sorted.keys());
}

TEST(AnimationCurveTest, InfiniteTangentHoldsTheValueUntilTheNextKey) {
  const float inf = std::numeric_limits<float>::infinity();
  AnimationCurve steps({{0, 1, 0, inf}, {1, 5, inf, inf}, {2, 2, inf, 0}});
  ExpectSamples(steps, {{0, 1}, {0.99f, 1}, {1, 5}, {1.5f, 5}, {2, 2}});
}

}  // namespace
}  // namespace ih
