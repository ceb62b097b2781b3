#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/FrameTimeReport.h"

namespace ih {
namespace {

constexpr double kMs = 1e-3;

// A report whose lines are kept.
struct Report {
  std::vector<std::string> lines;
  FrameTimeReport report{[this](const std::string& l) { lines.push_back(l); }};
};

TEST(FrameTimeReport, EachSceneGetsItsOwnFramesAndItsLoadFrameIsItsStart) {
  Report r;
  r.report.SceneLoaded("Boot");  // before the first frame
  for (int i = 0; i < 3; ++i) r.report.Frame(1 * kMs);
  r.report.SceneLoaded("Level (level 2)");  // during the fourth frame, which built the level
  r.report.Frame(30 * kMs);
  for (int i = 0; i < 99; ++i) r.report.Frame(2 * kMs);
  EXPECT_EQ(r.lines.size(), 1u);  // nothing about the level until it ends
  r.report.Finish();
  r.report.Finish();  // said once
  ASSERT_EQ(r.lines.size(), 2u);
  EXPECT_EQ(r.lines[0],
            "frame times: Boot: 3 frames, mean 1.00 ms, p50 1.00 ms, p95 1.00 ms, p99 1.00 ms, max 1.00 ms; "
            "start: worst 1.00 ms at frame 1 of the first 3");
  EXPECT_EQ(r.lines[1],
            "frame times: Level (level 2): 100 frames, mean 2.28 ms, p50 2.01 ms, p95 2.01 ms, p99 2.01 ms, "
            "max 30.00 ms; start: worst 30.00 ms at frame 1 of the first 60");  // percentiles to the 10 µs bin
}

TEST(FrameTimeReport, TheStartIsTheFirstSixtyFramesOnly) {
  Report r;
  r.report.SceneLoaded("Level (level 1)");
  for (int i = 1; i <= 200; ++i) r.report.Frame(i == 7 ? 9 * kMs : i == 150 ? 20 * kMs : 1 * kMs);
  r.report.Finish();
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_NE(r.lines[0].find("max 20.00 ms; start: worst 9.00 ms at frame 7 of the first 60"), std::string::npos)
      << r.lines[0];
}

}  // namespace
}  // namespace ih
