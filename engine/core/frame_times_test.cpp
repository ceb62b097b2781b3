/*
 * Feeds lists of frame times, in seconds, to a FrameTimes and checks the percentiles, mean, worst
 * time and count it reports. A table pairs each list with a fraction and the expected answer, and
 * small helpers build the lists. Percentiles come out of a histogram, so the table's answers are
 * compared to within one bin width.
 */
#include "engine/core/FrameTimes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

namespace ih {
namespace {

constexpr double kMs = 1e-3;
constexpr double kBin = FrameTimes::kBinSeconds;

struct Case {
  std::string name;
  std::vector<double> frames;  // seconds
  double fraction;
  double expected;  // seconds, to within one bin
};

std::vector<double> Repeat(double seconds, int n) { return std::vector<double>(size_t(n), seconds); }
std::vector<double> Join(std::initializer_list<std::vector<double>> parts) {
  std::vector<double> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// 0.1 ms, 0.2 ms ... 10 ms.
std::vector<double> Ramp() {
  std::vector<double> out;
  for (int i = 1; i <= 100; ++i) out.push_back(0.1 * kMs * i);
  return out;
}

// The rank is the fraction of the count, rounded up: 0.99 of 100 frames is the 99th fastest, still
// 2 ms with one slow frame but 9 ms with two. 0.95 of ten frames is 9.5, so the tenth, 0.6 s.
TEST(FrameTimes, PercentilesByNearestRank) {
  const std::vector<Case> cases = {
      {"one frame is every percentile", {3.3 * kMs}, 0.5, 3.3 * kMs},
      {"one frame, the worst", {3.3 * kMs}, 1.0, 3.3 * kMs},
      {"one slow frame in a hundred is not the p99", Join({Repeat(2 * kMs, 99), {9 * kMs}}), 0.99, 2 * kMs},
      {"but it is the worst", Join({Repeat(2 * kMs, 99), {9 * kMs}}), 1.0, 9 * kMs},
      {"two slow frames in a hundred are the p99", Join({Repeat(2 * kMs, 98), Repeat(9 * kMs, 2)}), 0.99, 9 * kMs},
      {"median of a ramp", Ramp(), 0.5, 5 * kMs},
      {"p95 of a ramp", Ramp(), 0.95, 9.5 * kMs},
      {"p0 is the fastest frame's bin", Ramp(), 0.0, 0.1 * kMs},
      // A software renderer's frames: past 100 ms the bins are a millisecond wide.
      {"slow frames have their own median", Join({Repeat(0.2, 6), Repeat(0.6, 4)}), 0.5, 0.2},
      {"slow frames' p95 and worst", Join({Repeat(0.2, 6), Repeat(0.6, 4)}), 0.95, 0.6},
      {"a frame past the histogram keeps its own time", Join({Repeat(1 * kMs, 9), {2.5}}), 1.0, 2.5},
      {"frames past the histogram read as the worst", Join({Repeat(1 * kMs, 8), {2.1, 2.5}}), 0.9, 2.5},
      {"negative and not-a-number frames count as zero",
       {-1.0, std::numeric_limits<double>::quiet_NaN(), 4 * kMs, 4 * kMs}, 0.5, 0.0},
  };
  for (const Case& c : cases) {
    FrameTimes t;
    for (double f : c.frames) t.Add(f);
    // Bins are fine below 0.1 s and coarser from there on, so the tolerance follows the expected
    // value; the extra 1e-12 absorbs rounding.
    const double bin = c.expected < 0.1 ? kBin : FrameTimes::kCoarseBinSeconds;
    EXPECT_NEAR(t.Percentile(c.fraction), c.expected, bin + 1e-12) << c.name;
    // A bin's edge can lie above the slowest frame in it, so a percentile has to be held to the
    // worst time.
    EXPECT_LE(t.Percentile(c.fraction), t.max()) << c.name;
  }
}

TEST(FrameTimes, CountMeanWorstAndReset) {
  FrameTimes t;
  EXPECT_EQ(t.frames(), 0);
  EXPECT_EQ(t.mean(), 0.0);
  EXPECT_EQ(t.Percentile(0.99), 0.0);
  for (double f : Join({Repeat(2 * kMs, 99), {9 * kMs}})) t.Add(f);
  EXPECT_EQ(t.frames(), 100);
  // (99 * 2 + 9) / 100 = 2.07 ms, checked far more tightly than a bin's width.
  EXPECT_NEAR(t.mean(), 2.07 * kMs, 1e-12);
  EXPECT_DOUBLE_EQ(t.max(), 9 * kMs);
  t.Reset();
  EXPECT_EQ(t.frames(), 0);
  EXPECT_EQ(t.max(), 0.0);
  EXPECT_EQ(t.Percentile(0.5), 0.0);
  t.Add(1 * kMs);
  EXPECT_NEAR(t.Percentile(1.0), 1 * kMs, 1e-12);  // nothing left over from before
}

}  // namespace
}  // namespace ih
