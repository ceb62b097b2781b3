/*
 * Checks what NavWorld::Build accepts, what it refuses and what the resulting mesh covers. Each
 * test shapes a small level, builds it with the shared settings and probes the result with
 * SamplePosition or CalculatePath, since the mesh itself is not inspected. Several tests build the
 * same world repeatedly, so they also rely on a build replacing whatever was there before.
 * Expected positions carry tolerances because the mesh is made from voxels.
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
using navtest::TestLevel;

class NavBuildTest : public ::testing::Test {
 protected:
  // The console switch is static and outlives the fixture, so TearDown has to turn it back on for
  // later tests.
  void SetUp() override { Log::SetConsole(false); }
  void TearDown() override { Log::SetConsole(true); }
  NavWorld world;
};

TEST_F(NavBuildTest, BadInputFailsWithAReasonAndLeavesNoMesh) {
  // Each case breaks one thing in an otherwise good level or its settings and names a fragment of
  // the expected log message. The lambdas capture nothing, which lets them convert to plain
  // function pointers.
  struct Case {
    const char* name;
    void (*mutate)(TestLevel&, NavBuildSettings&);
    const char* message;
  } cases[] = {
      {"no triangles", [](TestLevel& l, NavBuildSettings&) { l.indices.clear(); }, "no walkable triangles"},
      {"index out of range", [](TestLevel& l, NavBuildSettings&) { l.indices[4] = 99; }, "out of range"},
      {"negative index", [](TestLevel& l, NavBuildSettings&) { l.indices[0] = -1; }, "out of range"},
      {"ragged indices", [](TestLevel& l, NavBuildSettings&) { l.indices.pop_back(); }, "multiple of 3"},
      {"nan vertex", [](TestLevel& l, NavBuildSettings&) { l.vertices[2].y = NAN; }, "not finite"},
      {"flat box", [](TestLevel& l, NavBuildSettings&) { l.boxes.push_back({{0, 1, 0}, {1, 0, 1}, 0}); },
       "positive half extents"},
      {"only cliffs", [](TestLevel& l, NavBuildSettings&) { l = TestLevel{}; l.AddRamp({}, 5, 5, 70, false); },
       "nothing is walkable"},
      {"zero cell size", [](TestLevel&, NavBuildSettings& s) { s.cellSize = 0; }, "cell size"},
      {"tile too big", [](TestLevel&, NavBuildSettings& s) { s.tileSize = 300; }, "tile size"},
      {"agent too short", [](TestLevel&, NavBuildSettings& s) { s.agentHeight = 0.3f; }, "3 cell heights"},
      {"vertical slope", [](TestLevel&, NavBuildSettings& s) { s.maxSlope = 90; }, "max slope"},
      {"no agents", [](TestLevel&, NavBuildSettings& s) { s.maxAgents = 0; }, "max agents"},
      {"huge level", [](TestLevel& l, NavBuildSettings&) { l.bounds = Bounds({}, {20000, 10, 20000}); }, "tiles"},
      {"bounds without depth", [](TestLevel& l, NavBuildSettings&) { l.bounds = Bounds({}, {10, 10, 0}); },
       "bounds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A good mesh is built first in every round, so the HasMesh check below proves that the failed
    // build dropped it, not merely that none was ever made.
    ASSERT_TRUE(world.Build(Floor().Input(), Settings()));
    TestLevel level = Floor();
    NavBuildSettings s = Settings();
    c.mutate(level, s);
    // Capturing starts after the good build, so the message found must come from the failing one.
    LogCapture log;
    EXPECT_FALSE(world.Build(level.Input(), s));
    EXPECT_TRUE(log.Contains(c.message)) << (log.entries().empty() ? "" : log.entries().back().message);
    EXPECT_FALSE(world.HasMesh());
    EXPECT_FALSE(world.AddAgent({0, 0, 0}));
    EXPECT_FALSE(world.SamplePosition({0, 0, 0}, {1, 1, 1}));
  }
}

TEST_F(NavBuildTest, RebuildReplacesMeshAgentsAndObstacles) {
  ASSERT_TRUE(world.Build(Floor().Input(), Settings()));
  NavAgentId agent = world.AddAgent({-5, 0, 0});
  NavObstacleId obstacle = world.AddCylinderObstacle({5, 0, 5}, 1, 2);
  ASSERT_TRUE(agent);
  ASSERT_TRUE(obstacle);

  // The new floor lies around x = 100 at height 3, far from the old one, so a hit near the old
  // agent could only come from leftover mesh.
  ASSERT_TRUE(world.Build(Floor(10, {100, 3, 0}).Input(), Settings()));
  EXPECT_EQ(world.agentCount(), 0);
  EXPECT_FALSE(world.IsValid(agent));
  EXPECT_FALSE(world.RemoveObstacle(obstacle));
  EXPECT_FALSE(world.SamplePosition({-5, 0, 0}, {1, 1, 1}));
  EXPECT_NEAR(world.bounds().center.x, 100.f, 0.5f);
  // The query starts half a unit above the floor and must be snapped down to height 3.
  const auto p = world.SamplePosition({100, 3.5f, 0}, {1, 1, 1});
  ASSERT_TRUE(p);
  EXPECT_NEAR(p->y, 3.f, 0.05f);
  // New ids do not collide with the old ones.
  NavAgentId fresh = world.AddAgent({100, 3, 0});
  ASSERT_TRUE(fresh);
  // No agents were left after the rebuild, so the new one may well take the same slot; the ids
  // still have to differ, or a stale id would steer the wrong agent.
  EXPECT_FALSE(fresh == agent);
}

// Boxes taller than an agent are hollow shells to the voxeliser; their inside and top must still be solid.
TEST_F(NavBuildTest, StaticObstaclesAreSolidAndKeepClearance) {
  struct Case {
    const char* name;
    bool asTriangles;
    float height;
  } cases[] = {{"low box", false, 1.f}, {"tall box", false, 6.f}, {"low triangles", true, 1.f},
               {"tall triangles", true, 6.f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestLevel level = Floor();
    // The centre sits at half the height, so the box stands on the floor and covers x and z from
    // -3 to 3.
    const NavBox box{{0, c.height / 2, 0}, {3, c.height / 2, 3}, 0};
    if (c.asTriangles)
      level.AddObstacleBoxTriangles(box);
    else
      level.boxes.push_back(box);
    ASSERT_TRUE(world.Build(level.Input(), Settings()));
    // The search spans 2.5 each way and stays inside the box's 3, so a hit would mean floor left
    // underneath.
    EXPECT_FALSE(world.SamplePosition({0, 0, 0}, {2.5f, 0.5f, 2.5f})) << "floor under the box";
    // Reaching only 0.5 up and down keeps the ground out of the search: for height 1 it covers y
    // from 0.5 to 1.5.
    EXPECT_FALSE(world.SamplePosition({0, c.height, 0}, {3, 0.5f, 3})) << "top of the box";
    // Nearest walkable point from inside: outside the box by about the agent radius.
    const auto p = world.SamplePosition({2, 0, 0}, {4, 1, 4});
    ASSERT_TRUE(p);
    // The face at x = 3 plus an agent radius of 0.5 gives 3.5. From x = 2 this side is 1.5 away,
    // while the sides in z are 3.5 away, so the answer is unambiguous.
    EXPECT_NEAR(p->x, 3.5f, 0.3f);
  }
}

TEST_F(NavBuildTest, SlopeLimitDecidesWalkabilityWhateverTheWinding) {
  struct Case {
    float slope;
    bool flip;
    bool walkable;
  } cases[] = {{20, false, true}, {20, true, true}, {30, true, true}, {50, false, false}, {50, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.slope << (c.flip ? " flipped" : ""));
    TestLevel level;
    level.AddRamp({0, 0, 0}, 6, 6, c.slope, c.flip);
    // The ramp is the level's only geometry, so one that is too steep leaves nothing to walk on
    // and the build itself fails.
    ASSERT_EQ(world.Build(level.Input(), Settings()), c.walkable);
    if (!c.walkable) continue;
    // The ramp climbs along +x from the origin, so at x = 3 a slope of 20 gives 3 * tan(20) = 1.09
    // and a slope of 30 gives 1.73.
    const float y = 3 * std::tan(c.slope * Mathf::Deg2Rad);
    const auto p = world.SamplePosition({3, y, 0}, {0.5f, 0.5f, 0.5f});
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->y, y, 0.35f);
  }
}

// The mesh is built where the geometry is: a moved level gives the same paths, moved.
TEST_F(NavBuildTest, TranslatedLevelsGiveTranslatedPaths) {
  auto level = [](Vector3 offset) {
    TestLevel l = Floor(30, offset);
    l.boxes.push_back({offset + Vector3(0, 1, 0), {1, 1, 5}, 20});
    return l;
  };
  ASSERT_TRUE(world.Build(level({}).Input(), Settings()));
  std::vector<Vector3> base;
  ASSERT_EQ(world.CalculatePath({-10, 0, 0}, {10, 0, 0}, base), NavPathStatus::Complete);
  // More than two points means the path bends round the box; a straight path would make the
  // comparison below prove little.
  ASSERT_GT(base.size(), 2u);

  // The offsets mix large, negative and fractional values, so the level does not land on round
  // coordinates.
  for (Vector3 offset : {Vector3(1000, 0, -700), Vector3(-333.3f, 42.5f, 12.7f), Vector3(0.1f, -8, 0.13f)}) {
    SCOPED_TRACE(::testing::Message() << offset);
    ASSERT_TRUE(world.Build(level(offset).Input(), Settings()));
    std::vector<Vector3> moved;
    ASSERT_EQ(world.CalculatePath(offset + Vector3(-10, 0, 0), offset + Vector3(10, 0, 0), moved),
              NavPathStatus::Complete);
    // This has to be fatal, because the loop below indexes both paths by the size of the first.
    ASSERT_EQ(moved.size(), base.size());
    // Voxels snap to a grid anchored at the level, so allow a cell either way.
    for (size_t i = 0; i < base.size(); ++i) EXPECT_LT(Vector3::Distance(moved[i] - offset, base[i]), 0.4f) << i;
  }
}

TEST_F(NavBuildTest, GivenBoundsClipTheBuild) {
  TestLevel level = Floor(40);
  // The second argument is the full size: centre 10 with width 20 gives x from 0 to 20.
  level.bounds = Bounds({10, 0, 0}, {20, 4, 40});  // only x in [0, 20]
  ASSERT_TRUE(world.Build(level.Input(), Settings()));
  EXPECT_TRUE(world.SamplePosition({10, 0, 0}, {0.5f, 0.5f, 0.5f}));
  EXPECT_FALSE(world.SamplePosition({-10, 0, 0}, {0.5f, 0.5f, 0.5f}));
  // Exactly at the bounds, not at the edge of the last tile they touch.
  EXPECT_FALSE(world.SamplePosition({22, 0, 0}, {0.5f, 0.5f, 0.5f}));
  EXPECT_TRUE(world.SamplePosition({19, 0, 0}, {0.5f, 0.5f, 0.5f}));
}

}  // namespace
}  // namespace ih
