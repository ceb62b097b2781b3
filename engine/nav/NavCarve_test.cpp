/*
 * Checks obstacles that cut holes into a finished navigation mesh at runtime. Adding or removing
 * one only queues the change; the tests call Settle to step the world until carving has caught up,
 * then cast rays across the mesh to see where it is interrupted. Rebuilding drops existing
 * obstacles, so tests that need other settings build first and add afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/nav/NavWorld.h"
#include "engine/nav/testing/NavTestLevel.h"

namespace ih {
namespace {

using navtest::Floor;
using navtest::Settings;
using navtest::StepUntil;
using navtest::TestLevel;

class NavCarveTest : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so tests can count on having a mesh.
  void SetUp() override {
    Log::SetConsole(false);
    ASSERT_TRUE(world.Build(Floor().Input(), Settings()));
  }
  void TearDown() override { Log::SetConsole(true); }
  // ASSERT returns only from this helper, so after a timeout the calling test is marked failed but
  // carries on.
  void Settle() { ASSERT_TRUE(StepUntil(world, [&] { return world.CarvingUpToDate(); }, 500)); }
  // The ray runs along the mesh and hits where the mesh ends, so a hit between two points on open
  // floor means a hole lies between them.
  bool Blocked(Vector3 a, Vector3 b) { return world.Raycast(a, b).hit; }

  NavWorld world;
};

// Yaw turns +z towards +x, the same for carved and built-in boxes.
TEST_F(NavCarveTest, YawTurnsBoxesTheSameWayCarvedOrStatic) {
  // A thin wall 10 long through the origin: at +45 it runs along (1, 0, 1), at -45 along (-1, 0, 1).
  // Each ray runs parallel to one of those, 2.8 to its side, and crosses the other.
  const Vector3 half{0.2f, 1, 5};
  // This ray follows x - z = 4, which is 4 / sqrt(2) = 2.83 from the origin. It meets the wall at
  // -45 in (2, 0, -2), also 2.83 from the centre and so well within the half length of 5.
  const Vector3 r1[2] = {{-1, 0, -5}, {5, 0, 1}};  // along (1, 0, 1)
  const Vector3 r2[2] = {{-1, 0, 5}, {5, 0, -1}};  // along (1, 0, -1)
  struct Case {
    bool carved;
    float yaw;
    // Yaws beyond a half turn must wrap: 405 expects the same as 45, and 315 the same as -45.
    bool r1Blocked, r2Blocked;
  } cases[] = {{true, 45, false, true},  {true, -45, true, false},  {false, 45, false, true},
               {false, -45, true, false}, {true, 405, false, true}, {false, 315, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.carved ? "carved " : "static ") << c.yaw);
    TestLevel level = Floor();
    if (!c.carved) level.boxes.push_back({{0, 1, 0}, half, c.yaw});
    ASSERT_TRUE(world.Build(level.Input(), Settings()));
    if (c.carved) {
      // The obstacle can only be added once the level is built, and its hole shows only after
      // Settle.
      ASSERT_TRUE(world.AddBoxObstacle({0, 1, 0}, half, c.yaw));
      Settle();
    }
    EXPECT_EQ(Blocked(r1[0], r1[1]), c.r1Blocked);
    EXPECT_EQ(Blocked(r2[0], r2[1]), c.r2Blocked);
  }
}

TEST_F(NavCarveTest, CylinderKeepsAgentsAtItsRadiusPlusTheirs) {
  // Radius 2 plus the agent's 0.5 makes a hole of 2.5, so the ray through the centre is blocked
  // and the one at z = 3 passes.
  ASSERT_TRUE(world.AddCylinderObstacle({0, 0, 0}, 2, 2));
  EXPECT_FALSE(world.CarvingUpToDate());
  EXPECT_FALSE(Blocked({-8, 0, 0}, {8, 0, 0})) << "carving waits for Update";
  Settle();
  EXPECT_TRUE(Blocked({-8, 0, 0}, {8, 0, 0}));
  EXPECT_FALSE(Blocked({-8, 0, 3}, {8, 0, 3}));
  std::vector<Vector3> path;
  // Starting at z = 0.1 makes one way round shorter, so the path does not hang on a tie.
  ASSERT_EQ(world.CalculatePath({-8, 0, 0.1f}, {8, 0, 0.1f}, path), NavPathStatus::Complete);
  ASSERT_GT(path.size(), 2u);
  // Distance is measured in the ground plane from the cylinder's centre; 0.25 allows for corners
  // cut by the voxel grid.
  for (const Vector3& p : path) EXPECT_GT(Vector2(p.x, p.z).magnitude(), 2.5f - 0.25f) << p;
}

// A long wall spans more tiles than one cache obstacle can carve; it is carved in pieces.
TEST_F(NavCarveTest, BoxesBiggerThanACarvePieceAreCarvedWhole) {
  for (float yaw : {0.f, 90.f, 30.f}) {
    SCOPED_TRACE(yaw);
    ASSERT_TRUE(world.Build(Floor().Input(), Settings()));
    NavObstacleId wall = world.AddBoxObstacle({0, 1, 0}, {0.5f, 1, 15}, yaw);
    ASSERT_TRUE(wall);
    Settle();
    // The wall runs along (s, 0, c) and is crossed along (c, 0, -s). At yaw 90 that is a wall
    // along +x crossed along -z.
    const float c = std::cos(yaw * Mathf::Deg2Rad), s = std::sin(yaw * Mathf::Deg2Rad);
    // Cross the wall's line every 2 units along its length: all blocked.
    for (float t = -14; t <= 14; t += 2) {
      const Vector3 on(s * t, 0, c * t), normal(c, 0, -s);
      EXPECT_TRUE(Blocked(on - normal * 3, on + normal * 3)) << t;
    }
    // One id stands for all the pieces, so a single removal has to close the whole hole.
    ASSERT_TRUE(world.RemoveObstacle(wall));
    Settle();
    EXPECT_FALSE(Blocked(-Vector3(c, 0, -s) * 3, Vector3(c, 0, -s) * 3));
  }
}

TEST_F(NavCarveTest, ManyObstaclesInOneStepAreAllCarved) {
  // More than the cache's request queue holds between updates.
  std::vector<NavObstacleId> ids;
  for (int i = 0; i < 100; ++i) {
    // A 10 by 10 grid, 4 apart: i = 37 is column 7, row 3, at (10, 0, -6). Each hole is about 0.4
    // + 0.5 = 0.9 in radius, so a ray of 1.5 either way crosses its own hole and cannot reach the
    // next, which starts 3.1 away.
    ids.push_back(world.AddCylinderObstacle({-18.f + (i % 10) * 4, 0, -18.f + (i / 10) * 4}, 0.4f, 1));
    ASSERT_TRUE(ids.back()) << i;
  }
  Settle();
  for (int i = 0; i < 100; ++i) {
    const Vector3 c(-18.f + (i % 10) * 4, 0, -18.f + (i / 10) * 4);
    EXPECT_TRUE(Blocked(c - Vector3(1.5f, 0, 0), c + Vector3(1.5f, 0, 0))) << i;
  }
  for (NavObstacleId id : ids) ASSERT_TRUE(world.RemoveObstacle(id));
  Settle();
  EXPECT_FALSE(Blocked({-19, 0, -18}, {19, 0, -18}));
}

TEST_F(NavCarveTest, BadObstaclesAreRefused) {
  LogCapture log;
  EXPECT_FALSE(world.AddBoxObstacle({0, 0, 0}, {0, 1, 1}));
  EXPECT_FALSE(world.AddBoxObstacle({NAN, 0, 0}, {1, 1, 1}));
  EXPECT_FALSE(world.AddBoxObstacle({0, 0, 0}, {1, 1, 1}, INFINITY));
  EXPECT_FALSE(world.AddCylinderObstacle({0, 0, 0}, -1, 1));
  EXPECT_FALSE(world.AddCylinderObstacle({0, 0, 0}, 1, 0));
  EXPECT_FALSE(world.AddCylinderObstacle({0, 0, 0}, 12, 1)) << "wider than a cache obstacle can reach";
  EXPECT_FALSE(world.AddBoxObstacle({0, 0, 0}, {60, 1, 60})) << "needs too many pieces";
  EXPECT_TRUE(log.Contains("positive half extents"));
  EXPECT_TRUE(log.Contains("use larger tiles"));
  // Refused obstacles must leave no work queued.
  EXPECT_TRUE(world.CarvingUpToDate());

  // This world was never built, so there is no mesh to carve.
  NavWorld empty;
  EXPECT_FALSE(empty.AddCylinderObstacle({0, 0, 0}, 1, 1));
  EXPECT_TRUE(log.Contains("without a navigation mesh"));
}

TEST_F(NavCarveTest, SlotsRunOutAndStaleIdsAreRefused) {
  NavBuildSettings s = Settings();
  s.maxObstacles = 2;
  ASSERT_TRUE(world.Build(Floor().Input(), s));
  NavObstacleId a = world.AddCylinderObstacle({-5, 0, 0}, 1, 1);
  NavObstacleId b = world.AddCylinderObstacle({5, 0, 0}, 1, 1);
  ASSERT_TRUE(a);
  ASSERT_TRUE(b);
  LogCapture log;
  EXPECT_FALSE(world.AddCylinderObstacle({0, 0, 5}, 1, 1));
  EXPECT_TRUE(log.Contains("slots are in use"));

  ASSERT_TRUE(world.RemoveObstacle(a));
  EXPECT_FALSE(world.RemoveObstacle(a));
  NavObstacleId c = world.AddCylinderObstacle({0, 0, 5}, 1, 1);  // reuses a's slot
  ASSERT_TRUE(c);
  // The old id must not reach the slot's new owner, or this call would remove c.
  EXPECT_FALSE(world.RemoveObstacle(a));
  Settle();
  EXPECT_FALSE(Blocked({-8, 0, 0}, {-2, 0, 0}));
  EXPECT_TRUE(Blocked({-2, 0, 5}, {2, 0, 5}));
  EXPECT_FALSE(world.RemoveObstacle(NavObstacleId{}));
  EXPECT_FALSE(world.RemoveObstacle(NavObstacleId{99, 1}));
}

// Adding and removing before the cache ever ran leaves the mesh as it was.
TEST_F(NavCarveTest, ObstacleRemovedBeforeItWasCarvedLeavesNoHole) {
  NavObstacleId id = world.AddBoxObstacle({0, 1, 0}, {1, 1, 1});
  ASSERT_TRUE(world.RemoveObstacle(id));
  Settle();
  EXPECT_FALSE(Blocked({-5, 0, 0}, {5, 0, 0}));
}

}  // namespace
}  // namespace ih
