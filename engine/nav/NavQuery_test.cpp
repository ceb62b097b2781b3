#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/nav/NavWorld.h"
#include "engine/nav/testing/NavTestLevel.h"

namespace ih {
namespace {

// The agent radius (0.5) less what voxels and outline simplification may shave off it.
constexpr float kClearance = 0.2f;

using navtest::Floor;
using navtest::PathLength;
using navtest::Settings;
using navtest::StepUntil;
using navtest::TestLevel;

// 40 x 40 floor with a 2 x 2 block at the origin, and a 10 x 10 island beyond a gap at x = 30.
class NavQueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetConsole(false);
    TestLevel level = Floor();
    level.boxes.push_back({{0, 1, 0}, {1, 1, 1}, 0});
    level.AddFloor({30, 0, 0}, 10, 10);
    ASSERT_TRUE(world.Build(level.Input(), Settings()));
  }
  void TearDown() override { Log::SetConsole(true); }
  NavWorld world;
};

TEST_F(NavQueryTest, RaycastStopsAtTheBoundary) {
  const NavRaycastHit open = world.Raycast({-10, 0, 5}, {10, 0, 5});
  EXPECT_FALSE(open.hit);
  EXPECT_LT(Vector3::Distance(open.position, {10, 0, 5}), 0.05f);
  EXPECT_NEAR(open.distance, 20.f, 0.05f);

  // The block's mesh edge is its face plus the agent radius.
  const NavRaycastHit block = world.Raycast({-10, 0.3f, 0}, {10, 0, 0});
  EXPECT_TRUE(block.hit);
  EXPECT_NEAR(block.position.x, -1.5f, 0.3f);
  EXPECT_NEAR(block.position.y, 0.f, 0.05f);
  EXPECT_NEAR(block.normal.x, -1.f, 0.05f);
  EXPECT_NEAR(block.distance, 10.f + block.position.x, 0.05f);

  const NavRaycastHit edge = world.Raycast({10, 0, 0}, {30, 0, 0});  // into the gap
  EXPECT_TRUE(edge.hit);
  EXPECT_NEAR(edge.position.x, 19.5f, 0.3f);

  const NavRaycastHit offMesh = world.Raycast({-100, 0, 0}, {0, 0, 0});
  EXPECT_TRUE(offMesh.hit);
  EXPECT_EQ(offMesh.distance, 0.f);
}

TEST_F(NavQueryTest, SamplePositionFindsTheNearestPointInsideTheBox) {
  const auto above = world.SamplePosition({5, 0.8f, 5}, {0.5f, 1, 0.5f});
  ASSERT_TRUE(above);
  EXPECT_LT(Vector3::Distance(*above, {5, 0, 5}), 0.05f);
  const auto beside = world.SamplePosition({0.5f, 0, 0}, {2, 1, 0.5f});  // inside the block
  ASSERT_TRUE(beside);
  EXPECT_NEAR(beside->x, 1.5f, 0.3f);
  EXPECT_FALSE(world.SamplePosition({5, 3, 5}, {0.5f, 1, 0.5f}));
  EXPECT_FALSE(world.SamplePosition({25, 0, 0}, {0.5f, 1, 0.5f}));
  EXPECT_FALSE(world.SamplePosition({5, 0, 5}, {0, 1, 1}));
  EXPECT_FALSE(world.SamplePosition({NAN, 0, 5}, {1, 1, 1}));
}

TEST_F(NavQueryTest, CalculatePathReportsCompletePartialAndInvalid) {
  std::vector<Vector3> c;
  ASSERT_EQ(world.CalculatePath({-10, 0, 0}, {10, 0.2f, 0}, c), NavPathStatus::Complete);
  ASSERT_GE(c.size(), 3u);
  EXPECT_LT(Vector3::Distance(c.front(), {-10, 0, 0}), 0.05f);
  EXPECT_LT(Vector3::Distance(c.back(), {10, 0, 0}), 0.05f);
  const NavBox block{{0, 1, 0}, {1, 1, 1}, 0};
  for (size_t i = 0; i + 1 < c.size(); ++i) EXPECT_FALSE(navtest::SegmentCrossesBox(c[i], c[i + 1], block, kClearance));
  EXPECT_LT(PathLength(c), 20.6f);  // hugging the block, not a wide detour

  ASSERT_EQ(world.CalculatePath({-10, 0, 0}, {30, 0, 0}, c), NavPathStatus::Partial);
  EXPECT_NEAR(c.back().x, 19.5f, 0.3f);

  EXPECT_EQ(world.CalculatePath({-100, 0, 0}, {10, 0, 0}, c), NavPathStatus::Invalid);
  EXPECT_TRUE(c.empty());
  EXPECT_EQ(world.CalculatePath({-10, 0, 0}, {10, 5, 0}, c), NavPathStatus::Invalid);
}

// A slalom through staggered walls: many more corners than the crowd looks ahead.
TEST(NavCorners, AgentCornersFollowAWindingPathToTheEnd) {
  Log::SetConsole(false);
  TestLevel level = Floor();
  for (int i = 0; i < 7; ++i) {
    const float z = (i % 2) ? 6.f : -6.f;
    level.boxes.push_back({{-15.f + i * 5, 1, z}, {0.5f, 1, 14}, 0});
  }
  NavWorld world;
  ASSERT_TRUE(world.Build(level.Input(), Settings()));
  std::vector<Vector3> planned;
  ASSERT_EQ(world.CalculatePath({-18, 0, 0}, {18, 0, 0}, planned), NavPathStatus::Complete);
  ASSERT_GE(planned.size(), 14u);

  NavAgentId a = world.AddAgent({-18, 0, 0});
  ASSERT_TRUE(world.SetDestination(a, {18, 0, 0}));
  ASSERT_TRUE(StepUntil(world, [&] { return !world.IsPathPending(a); }, 100));
  ASSERT_EQ(world.GetPathStatus(a), NavPathStatus::Complete);
  // The crowd's corridor may take a slightly different polygon route than a fresh search, so compare
  // what matters: all the way to the end, clear of every wall, about as long.
  std::array<Vector3, NavWorld::kMaxCorners> buf;
  const int n = world.GetCorners(a, buf);
  ASSERT_GE(n, 14);
  EXPECT_LT(Vector3::Distance(buf[0], world.GetPosition(a)), 1e-4f);
  EXPECT_LT(Vector3::Distance(buf[n - 1], {18, 0, 0}), 0.05f);
  float length = 0;
  for (int i = 0; i + 1 < n; ++i) {
    length += Vector3::Distance(buf[i], buf[i + 1]);
    for (const NavBox& wall : level.boxes) EXPECT_FALSE(navtest::SegmentCrossesBox(buf[i], buf[i + 1], wall, kClearance)) << i;
  }
  EXPECT_NEAR(world.GetRemainingDistance(a), length, 1e-3f);
  EXPECT_NEAR(length, PathLength(planned), 0.1f * PathLength(planned));

  std::array<Vector3, 4> few;
  EXPECT_EQ(world.GetCorners(a, few), 4);
  EXPECT_EQ(few[3], buf[3]);
  Log::SetConsole(true);
}

}  // namespace
}  // namespace ih
