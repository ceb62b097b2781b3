/*
 * Tests the static Random generator and the separate Rng object: seeding, the ends of their
 * ranges, and that neither disturbs the other. The static generator keeps its state between calls,
 * so each test that uses it seeds it first and its results don't depend on which test ran before.
 * DrawMixed gives the fixed sequence of draws that the repeat and independence tests compare
 * element by element, with exact equality rather than a tolerance.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <set>
#include <vector>

#include "engine/math/Random.h"

namespace ih {
namespace {

// The independence test writes out these four calls by hand, so a change to their order or number
// has to be made there too.
std::vector<double> DrawMixed() {
  std::vector<double> out;
  for (int i = 0; i < 20; ++i) {
    out.push_back(Random::value());
    out.push_back(Random::Range(-5.f, 5.f));
    out.push_back(Random::Range(0, 1000));
    // Dropping 11 of the 64 bits leaves 53, which a double holds exactly, so the comparison sees
    // each remaining bit.
    out.push_back(static_cast<double>(Random::NextU64() >> 11));
  }
  return out;
}

TEST(RandomTest, InitStateRepeatsTheSequenceExactly) {
  Random::InitState(1234);
  std::vector<double> first = DrawMixed();
  // Each of the four kinds of draw adds one to the count: 20 rounds of 4 give 80.
  EXPECT_EQ(Random::drawCount(), first.size());

  Random::InitState(1234);
  EXPECT_EQ(Random::drawCount(), 0u);
  EXPECT_EQ(DrawMixed(), first);

  Random::InitState(1235);
  EXPECT_NE(DrawMixed(), first);
}

// With this seed value() returns exactly 1 within the first draws, the case where
// min + (max - min) * 1 can round past max.
constexpr uint64_t kSeedReachingOne = 30030;
constexpr int kDrawsToReachOne = 1000;

TEST(RandomTest, FloatRangeStaysWithinBothEnds) {
  Random::InitState(kSeedReachingOne);
  bool sawOne = false;
  for (int i = 0; i < kDrawsToReachOne; ++i) {
    float v = Random::value();
    ASSERT_GE(v, 0.f);
    ASSERT_LE(v, 1.f);
    sawOne |= v == 1.f;
  }
  ASSERT_TRUE(sawOne) << "the generator changed; pick a seed whose first draws include value() == 1";

  struct Case {
    float min, max;
  };
  // Covers a normal pair, the same pair reversed, the unit range, an empty range and one around
  // zero.
  const Case cases[] = {{-38.1070213f, 62.2272797f}, {62.2272797f, -38.1070213f}, {0, 1}, {2, 2}, {-1e-3f, 1e-3f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "Range(" << c.min << ", " << c.max << ")");
    const float lo = std::min(c.min, c.max), hi = std::max(c.min, c.max);
    // Seeding again for each case replays the sequence in which value() reached 1.
    Random::InitState(kSeedReachingOne);
    bool sawMax = false;
    for (int i = 0; i < kDrawsToReachOne; ++i) {
      float v = Random::Range(c.min, c.max);
      ASSERT_GE(v, lo) << "draw " << i;
      ASSERT_LE(v, hi) << "draw " << i;
      // This compares with c.max, not hi: for the reversed pair, a draw of 1 lands on the smaller
      // number, -38.1070213.
      sawMax |= v == c.max;
    }
    EXPECT_TRUE(sawMax);
  }
}

TEST(RandomTest, IntRangeExcludesMax) {
  struct Case {
    int min, max;
    std::set<int> all;  // every value the range can give
  };
  // The upper end is left out, so {7, 8} can only give 7. An empty or reversed range gives its
  // min, so {5, 3} gives 5.
  const Case cases[] = {
      {0, 5, {0, 1, 2, 3, 4}}, {-3, 1, {-3, -2, -1, 0}}, {7, 8, {7}},
      {5, 5, {5}},             {5, 3, {5}},             {INT_MAX - 1, INT_MAX, {INT_MAX - 1}},
  };
  Random::InitState(99);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "Range(" << c.min << ", " << c.max << ")");
    std::set<int> seen;
    // With at most five possible values, 200 draws leave next to no chance of missing one.
    for (int i = 0; i < 200; ++i) seen.insert(Random::Range(c.min, c.max));
    EXPECT_EQ(seen, c.all);
  }
  // The widest span must not overflow on the way (the sanitizer build checks that).
  for (int i = 0; i < 1000; ++i) {
    // INT_MAX - INT_MIN is 2^32 - 1, which doesn't fit in an int.
    int v = Random::Range(INT_MIN, INT_MAX);
    ASSERT_LT(v, INT_MAX);
  }
}

TEST(RandomTest, RngIsIndependentOfTheGlobalGenerator) {
  Random::InitState(42);
  std::vector<double> alone = DrawMixed();

  Random::InitState(42);
  Rng own(42);
  std::vector<double> interleaved;
  std::vector<int> ownDraws;
  for (int i = 0; i < 20; ++i) {
    // The global calls keep the order of DrawMixed while the Rng draws slip in between, so any
    // shared state would shift the global values.
    ownDraws.push_back(own.Next(0, 100));
    interleaved.push_back(Random::value());
    own.NextU64();
    interleaved.push_back(Random::Range(-5.f, 5.f));
    own.NextFloat01();
    interleaved.push_back(Random::Range(0, 1000));
    interleaved.push_back(static_cast<double>(Random::NextU64() >> 11));
  }
  EXPECT_EQ(interleaved, alone);

  Rng again(42);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(again.Next(0, 100), ownDraws[i]);
    // The results are dropped, but the calls must stay: they advance the generator just as the
    // first run did.
    again.NextU64();
    again.NextFloat01();
  }
}

TEST(RandomTest, RngRangesMatchTheGlobalOnes) {
  Rng r(7);
  std::set<int> seen;
  for (int i = 0; i < 300; ++i) {
    seen.insert(r.Next(-2, 3));
    float f = r.NextFloat01();
    ASSERT_GE(f, 0.f);
    ASSERT_LE(f, 1.f);
  }
  EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
  EXPECT_EQ(r.Next(4, 4), 4);
  EXPECT_EQ(r.Next(4, -4), 4);
}

}  // namespace
}  // namespace ih
