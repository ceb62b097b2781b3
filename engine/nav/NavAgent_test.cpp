/*
 * Walks agents across a flat test floor in a NavWorld and checks their routes, motion, carved
 * obstacles and the refusal of bad requests. Requests and carving finish over later updates, so a
 * test asks for something, steps the world until a condition holds, and then looks at the state.
 * Agents are known by ids that can go stale, and a refused call is expected to leave the previous
 * state in place. The fixture holds the world, one wall and the two ends of the usual walk; the
 * determinism test builds worlds of its own.
 */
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
using navtest::InsideBox;
using navtest::SegmentCrossesBox;
using navtest::Settings;
using navtest::StepUntil;

// GetCorners returns how many entries it filled, and only that part of the buffer is copied. Zero
// gives an empty vector, as for a warped agent or a stale id.
std::vector<Vector3> Corners(const NavWorld& w, NavAgentId id) {
  std::array<Vector3, NavWorld::kMaxCorners> buf;
  return {buf.begin(), buf.begin() + w.GetCorners(id, buf)};
}

// 40 x 40 floor; agents cross it along x past a wall-like box at the origin.
class NavAgentTest : public ::testing::Test {
 protected:
  // The console setting outlives the test, so TearDown turns it back on.
  void SetUp() override {
    Log::SetConsole(false);
    ASSERT_TRUE(world.Build(Floor().Input(), Settings()));
  }
  void TearDown() override { Log::SetConsole(true); }

  // The mesh matches the obstacle only once CarvingUpToDate says so, hence the stepping. Agents
  // already in the world keep walking during those steps.
  void CarveWall() {
    ASSERT_TRUE(world.AddBoxObstacle(wall.centre, wall.halfExtents, wall.yaw));
    ASSERT_TRUE(StepUntil(world, [&] { return world.CarvingUpToDate(); }));
  }
  bool Arrived(NavAgentId id, Vector3 at, float tolerance = 0.3f) {
    // Both conditions are needed: distance alone would also accept an agent that is just passing
    // the point at speed.
    return Vector3::Distance(world.GetPosition(id), at) < tolerance && world.GetVelocity(id).magnitude() < 0.2f;
  }

  NavWorld world;
  // Half extents: the wall covers x from -1 to 1 and z from -6 to 6, and stands on the floor at y
  // = 0. The straight line from west to east runs through its middle.
  NavBox wall{{0, 1, 0}, {1, 1, 6}, 0};
  Vector3 west{-12, 0, 0}, east{12, 0, 0};
};

TEST_F(NavAgentTest, WalksAroundACarvedBoxAndArrives) {
  // Carving before the request, and carving across a path already being walked (forcing a re-plan).
  for (bool carveFirst : {true, false}) {
    SCOPED_TRACE(carveFirst ? "carved first" : "carved while walking");
    // The second pass needs a floor without the wall from the first, so that its path starts out
    // straight through the place where the wall will go.
    ASSERT_TRUE(world.Build(Floor().Input(), Settings()));
    if (carveFirst) CarveWall();
    NavAgentId a = world.AddAgent(west);
    ASSERT_TRUE(a);
    ASSERT_TRUE(world.SetDestination(a, east));
    // SetDestination only accepts the request; until an update has found the path it counts as
    // pending and its length as infinite.
    EXPECT_TRUE(world.IsPathPending(a));
    EXPECT_EQ(world.GetRemainingDistance(a), Mathf::Infinity);
    ASSERT_TRUE(StepUntil(world, [&] { return !world.IsPathPending(a); }, 10));
    EXPECT_EQ(world.GetPathStatus(a), NavPathStatus::Complete);
    if (!carveFirst) {
      // One step gets the agent under way before the mesh changes beneath its route.
      world.Update(0.02f);
      CarveWall();
    }
    bool crossedWall = false;
    ASSERT_TRUE(StepUntil(world, [&] {
      const Vector3 p = world.GetPosition(a);
      // The flag gathers every step and is checked once after the walk, so a brief crossing still
      // counts.
      crossedWall |= InsideBox(p, wall, kClearance);
      // While a new plan is pending the corners may still belong to the old route, so only a
      // finished path is tested against the wall.
      if (!world.IsPathPending(a) && world.GetPathStatus(a) == NavPathStatus::Complete) {
        const auto c = Corners(world, a);
        for (size_t i = 0; i + 1 < c.size(); ++i) crossedWall |= SegmentCrossesBox(c[i], c[i + 1], wall, kClearance);
      }
      return Arrived(a, east);
    }));
    EXPECT_FALSE(crossedWall);
    EXPECT_NEAR(world.GetRemainingDistance(a), 0.f, 0.3f);
  }
}

TEST_F(NavAgentTest, CornersLeadAroundTheObstacleToTheDestination) {
  CarveWall();
  NavAgentId a = world.AddAgent(west);
  ASSERT_TRUE(world.SetDestination(a, east));
  world.Update(0.02f);
  ASSERT_TRUE(StepUntil(world, [&] { return !world.IsPathPending(a); }, 10));
  const auto c = Corners(world, a);
  // A way round needs the start, at least one bend and the end.
  ASSERT_GE(c.size(), 3u);
  EXPECT_LT(Vector3::Distance(c.front(), world.GetPosition(a)), 1e-4f);
  EXPECT_LT(Vector3::Distance(c.back(), east), 0.05f);
  float length = 0.f;
  for (size_t i = 0; i + 1 < c.size(); ++i) {
    EXPECT_FALSE(InsideBox(c[i], wall, kClearance)) << c[i];
    EXPECT_FALSE(SegmentCrossesBox(c[i], c[i + 1], wall, kClearance)) << c[i] << " " << c[i + 1];
    length += Vector3::Distance(c[i], c[i + 1]);
  }
  EXPECT_NEAR(world.GetRemainingDistance(a), length, 1e-3f);
  // Around the 12-long wall: clearly longer than straight across, shorter than a wide detour.
  EXPECT_GT(length, 25.f);
  // With a radius of 0.5 the route bends near (-1.5, 6.5) and (1.5, 6.5), or their mirror images
  // in z. Two legs of about 12.3 plus 3 along the wall's end make about 27.7, against 24 straight
  // across.
  EXPECT_LT(length, 30.f);

  std::array<Vector3, 2> two;
  // A short buffer is filled and its size returned; it holds the corners nearest the agent, not a
  // thinned-out path.
  EXPECT_EQ(world.GetCorners(a, two), 2);
  EXPECT_EQ(two[1], c[1]);
}

TEST_F(NavAgentTest, RemovingTheObstacleReopensTheStraightPath) {
  NavObstacleId id = world.AddBoxObstacle(wall.centre, wall.halfExtents);
  ASSERT_TRUE(StepUntil(world, [&] { return world.CarvingUpToDate(); }));
  NavAgentId a = world.AddAgent(west);
  ASSERT_TRUE(world.SetDestination(a, east));
  ASSERT_TRUE(StepUntil(world, [&] { return !world.IsPathPending(a); }, 10));
  EXPECT_GT(Corners(world, a).size(), 2u);

  ASSERT_TRUE(world.RemoveObstacle(id));
  // Removal also takes effect over later updates, so the mesh is out of date right after the call.
  EXPECT_FALSE(world.CarvingUpToDate());
  ASSERT_TRUE(StepUntil(world, [&] { return world.CarvingUpToDate() && !world.IsPathPending(a); }, 50));
  // The crowd re-plans over the rebuilt tiles; give it a few steps to straighten the corridor.
  ASSERT_TRUE(StepUntil(world, [&] { return Corners(world, a).size() == 2u; }, 100));
  EXPECT_EQ(world.GetPathStatus(a), NavPathStatus::Complete);
}

TEST_F(NavAgentTest, AgentsPassingHeadOnNeverOverlap) {
  NavAgentParams p;
  p.radius = 0.6f;
  // The two start 0.1 apart in z, on nearly the same line, so each has to give way.
  NavAgentId a = world.AddAgent({-8, 0, 0.05f}, p);
  NavAgentId b = world.AddAgent({8, 0, -0.05f}, p);
  ASSERT_TRUE(world.SetDestination(a, {8, 0, 0}));
  ASSERT_TRUE(world.SetDestination(b, {-8, 0, 0}));
  float closest = 1e9f;
  ASSERT_TRUE(StepUntil(world, [&] {
    closest = std::min(closest, Vector3::Distance(world.GetPosition(a), world.GetPosition(b)));
    return Arrived(a, {8, 0, 0}) && Arrived(b, {-8, 0, 0});
  }));
  // Two radii of 0.6 make 1.2, so the centres may come no closer than 1.15.
  EXPECT_GE(closest, 2 * p.radius - 0.05f);
}

TEST_F(NavAgentTest, UnreachableDestinationGivesAPartialPath) {
  navtest::TestLevel level = Floor(20.f);
  level.AddFloor({20, 0, 0}, 10, 10);  // an island 5 units across the gap
  ASSERT_TRUE(world.Build(level.Input(), Settings()));
  NavAgentId a = world.AddAgent({-5, 0, 0});
  // The request is accepted because the point itself lies on the mesh; that no route leads there
  // shows only in the path status.
  ASSERT_TRUE(world.SetDestination(a, {20, 0, 0}));
  ASSERT_TRUE(StepUntil(world, [&] { return !world.IsPathPending(a); }, 50));
  EXPECT_EQ(world.GetPathStatus(a), NavPathStatus::Partial);
  const auto c = Corners(world, a);
  ASSERT_FALSE(c.empty());
  EXPECT_LT(c.back().x, 10.f);  // ends on this side of the gap
  EXPECT_GT(c.back().x, 8.f);   // at the edge nearest the island
  EXPECT_TRUE(std::isfinite(world.GetRemainingDistance(a)));
  // A partial path is still walked: the agent goes to its end and stands there.
  ASSERT_TRUE(StepUntil(world, [&] { return world.GetVelocity(a).magnitude() < 0.05f && world.GetPosition(a).x > 8.f; }));
}

TEST_F(NavAgentTest, WarpTeleportsAndDropsThePath) {
  NavAgentId a = world.AddAgent(west);
  ASSERT_TRUE(world.SetDestination(a, east));
  for (int i = 0; i < 30; ++i) world.Update(0.02f);
  ASSERT_GT(world.GetVelocity(a).magnitude(), 0.5f);

  ASSERT_TRUE(world.Warp(a, {5, 0.5f, 5}));
  // The requested height of 0.5 is snapped down to the floor at 0.
  EXPECT_LT(Vector3::Distance(world.GetPosition(a), {5, 0, 5}), 0.25f);
  EXPECT_FALSE(world.HasDestination(a));
  EXPECT_FALSE(world.IsPathPending(a));
  EXPECT_EQ(world.GetPathStatus(a), NavPathStatus::Invalid);
  EXPECT_TRUE(Corners(world, a).empty());
  EXPECT_EQ(world.GetVelocity(a), Vector3{});
  // Further steps show that nothing left over from the old path pulls the agent away.
  for (int i = 0; i < 20; ++i) world.Update(0.02f);
  EXPECT_LT(Vector3::Distance(world.GetPosition(a), {5, 0, 5}), 0.25f);

  const Vector3 before = world.GetPosition(a);
  // A failed warp must not move the agent.
  EXPECT_FALSE(world.Warp(a, {300, 0, 0}));
  EXPECT_EQ(world.GetPosition(a), before);
}

TEST_F(NavAgentTest, OffMeshRequestsFailCleanly) {
  LogCapture log;
  EXPECT_FALSE(world.AddAgent({300, 0, 300}));
  EXPECT_FALSE(world.AddAgent({0, 10, 0}));  // above the floor, beyond the snapping box
  EXPECT_TRUE(log.Contains("not on the navigation mesh"));
  // The two refused agents must not use up a place.
  EXPECT_EQ(world.agentCount(), 0);

  NavAgentId a = world.AddAgent(west);
  ASSERT_TRUE(world.SetDestination(a, east));
  ASSERT_TRUE(StepUntil(world, [&] { return !world.IsPathPending(a); }, 10));
  // A bad new destination leaves the current one in charge.
  EXPECT_FALSE(world.SetDestination(a, {300, 0, 0}));
  EXPECT_FALSE(world.SetDestination(a, {NAN, 0, 0}));
  EXPECT_LT(Vector3::Distance(world.GetDestination(a), east), 1e-4f);
  EXPECT_EQ(world.GetPathStatus(a), NavPathStatus::Complete);
}

TEST_F(NavAgentTest, StoppedAgentBrakesAndResumesTheSamePath) {
  NavAgentId a = world.AddAgent(west);
  ASSERT_TRUE(world.SetDestination(a, east));
  for (int i = 0; i < 50; ++i) world.Update(0.02f);
  ASSERT_TRUE(world.SetStopped(a, true));
  EXPECT_TRUE(world.IsStopped(a));
  // Stopping is gradual: the agent brakes over several steps, so the resting position is read only
  // after its speed has died away.
  ASSERT_TRUE(StepUntil(world, [&] { return world.GetVelocity(a).magnitude() < 1e-3f; }, 100));
  const Vector3 halted = world.GetPosition(a);
  for (int i = 0; i < 50; ++i) world.Update(0.02f);
  EXPECT_LT(Vector3::Distance(world.GetPosition(a), halted), 1e-3f);
  EXPECT_TRUE(world.HasDestination(a));
  // The path is kept while stopped, so walking on needs no new search.
  EXPECT_FALSE(world.IsPathPending(a));
  EXPECT_EQ(world.GetPathStatus(a), NavPathStatus::Complete);
  EXPECT_LT(Vector3::Distance(Corners(world, a).back(), east), 0.05f);

  ASSERT_TRUE(world.SetStopped(a, false));
  EXPECT_TRUE(StepUntil(world, [&] { return Arrived(a, east); }));
}

TEST_F(NavAgentTest, StoppingDistanceHaltsShortOfTheEnd) {
  NavAgentParams p;
  p.stoppingDistance = 3.f;
  NavAgentId a = world.AddAgent(west, p);
  ASSERT_TRUE(world.SetDestination(a, east));
  // The agent also stands still at the start, at x = -12; x > 0 makes sure this is the halt at the
  // far side.
  ASSERT_TRUE(StepUntil(world, [&] { return world.GetPosition(a).x > 0 && world.GetVelocity(a).magnitude() < 1e-3f; }));
  const float left = world.GetRemainingDistance(a);
  EXPECT_LE(left, 3.f);
  EXPECT_GT(left, 1.5f);  // braking from full speed overshoots, but not to the end

  // Pulling the destination away makes it walk again.
  ASSERT_TRUE(world.SetDestination(a, {18, 0, 0}));
  // It had halted between 9 and 10.5, more than 3 from the new end at 18, so it sets off again and
  // gets to about x = 15.
  ASSERT_TRUE(StepUntil(world, [&] { return world.GetPosition(a).x > 14.f && world.GetVelocity(a).magnitude() < 1e-3f; }));
}

TEST_F(NavAgentTest, FollowingAMovingDestinationKeepsThePath) {
  CarveWall();
  NavAgentId a = world.AddAgent(west);
  ASSERT_TRUE(world.SetDestination(a, east));
  ASSERT_TRUE(StepUntil(world, [&] { return !world.IsPathPending(a); }, 20));
  // The target drifts 0.1 per step along z: the path's end follows without a new search.
  Vector3 target = east;
  int pendingSteps = 0;
  for (int i = 0; i < 100; ++i) {
    target.z += 0.1f;
    // Asking again with a nearby point moves the end of the existing path. Over the loop the
    // target drifts 10 units in z.
    ASSERT_TRUE(world.SetDestination(a, target));
    pendingSteps += world.IsPathPending(a);
    world.Update(0.02f);
  }
  // A new search for each request would leave the path pending in nearly all 100 steps; a few are
  // tolerated.
  EXPECT_LT(pendingSteps, 10);
  EXPECT_EQ(world.GetPathStatus(a), NavPathStatus::Complete);
  EXPECT_LT(Vector3::Distance(Corners(world, a).back(), target), 0.05f);
  ASSERT_TRUE(StepUntil(world, [&] { return Arrived(a, target); }));

  // A jump to somewhere else is a new plan.
  ASSERT_TRUE(world.SetDestination(a, west));
  EXPECT_TRUE(world.IsPathPending(a));
  ASSERT_TRUE(StepUntil(world, [&] { return Arrived(a, west); }));
}

TEST_F(NavAgentTest, StaleAndInvalidIdsAreRefused) {
  NavAgentId a = world.AddAgent(west);
  ASSERT_TRUE(world.RemoveAgent(a));
  EXPECT_FALSE(world.RemoveAgent(a));
  NavAgentId b = world.AddAgent(east);  // likely the same slot
  ASSERT_TRUE(b);
  // Three kinds of bad id: one whose agent was removed, a default one, and one that AddAgent never
  // returned. Setters must return false for them and getters must give zero, Invalid or no
  // corners.
  for (NavAgentId id : {a, NavAgentId{}, NavAgentId{100000, 1}}) {
    EXPECT_FALSE(world.IsValid(id));
    EXPECT_FALSE(world.SetDestination(id, east));
    EXPECT_FALSE(world.Warp(id, east));
    EXPECT_FALSE(world.SetStopped(id, true));
    EXPECT_FALSE(world.ResetPath(id));
    EXPECT_EQ(world.GetPosition(id), Vector3{});
    EXPECT_EQ(world.GetPathStatus(id), NavPathStatus::Invalid);
    EXPECT_TRUE(Corners(world, id).empty());
  }
  // Even if b took over the slot of a, calls with the old id must not have reached it.
  EXPECT_LT(Vector3::Distance(world.GetPosition(b), east), 0.25f);
}

TEST_F(NavAgentTest, BadParametersAreRejected) {
  LogCapture log;
  NavAgentParams good;
  struct Case {
    const char* name;
    // Each entry spoils one field of otherwise good parameters, so a rejection can only come from
    // that field. The lambdas capture nothing and so convert to plain function pointers.
    void (*mutate)(NavAgentParams&);
  } cases[] = {
      {"zero radius", [](NavAgentParams& p) { p.radius = 0; }},
      {"negative speed", [](NavAgentParams& p) { p.speed = -1; }},
      {"nan acceleration", [](NavAgentParams& p) { p.acceleration = NAN; }},
      {"negative stopping distance", [](NavAgentParams& p) { p.stoppingDistance = -1; }},
      {"infinite height", [](NavAgentParams& p) { p.height = INFINITY; }},
  };
  NavAgentId ok = world.AddAgent(west, good);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NavAgentParams p = good;
    c.mutate(p);
    EXPECT_FALSE(world.AddAgent(west, p));
    // The same checks apply to an agent that already exists, and it keeps its old parameters, as
    // the radius check below shows.
    EXPECT_FALSE(world.SetParams(ok, p));
  }
  EXPECT_EQ(world.agentCount(), 1);
  EXPECT_EQ(world.GetParams(ok).radius, good.radius);
  EXPECT_TRUE(log.Contains("agent rejected"));
}

TEST_F(NavAgentTest, CrowdHoldsItsCapacityAndRefusesOneMore) {
  std::vector<NavAgentId> ids;
  for (int i = 0; i < 512; ++i) {
    // A grid of 32 by 16, 1.2 apart: x runs from -19 to 18.2 and z from -19 to -1, all within the
    // 40 x 40 floor.
    ids.push_back(world.AddAgent({-19.f + (i % 32) * 1.2f, 0, -19.f + (i / 32) * 1.2f}));
    ASSERT_TRUE(ids.back()) << i;
  }
  LogCapture log;
  // This point is on the floor, so only the full crowd can be the reason for refusal.
  EXPECT_FALSE(world.AddAgent({0, 0, 0}));
  EXPECT_TRUE(log.Contains("slots are in use"));
  // Removing any one agent must make room for exactly such a newcomer.
  ASSERT_TRUE(world.RemoveAgent(ids[7]));
  EXPECT_TRUE(world.AddAgent({0, 0, 0}));
}

TEST_F(NavAgentTest, ResetPathStopsTheAgent) {
  NavAgentId a = world.AddAgent(west);
  ASSERT_TRUE(world.SetDestination(a, east));
  for (int i = 0; i < 40; ++i) world.Update(0.02f);
  // Unlike SetStopped, this drops the destination, so the remaining distance is 0 at once while
  // the agent itself still has to brake.
  ASSERT_TRUE(world.ResetPath(a));
  EXPECT_FALSE(world.HasDestination(a));
  EXPECT_EQ(world.GetRemainingDistance(a), 0.f);
  ASSERT_TRUE(StepUntil(world, [&] { return world.GetVelocity(a).magnitude() < 1e-3f; }, 100));
  EXPECT_LT(world.GetPosition(a).x, 0.f);
}

// Two separate worlds get the same calls in the same order, and their 3600 positions (12 agents,
// 300 steps) must be equal to the last bit. A tolerance would hide small differences that grow
// over a longer run.
TEST(NavDeterminism, SameCallsGiveTheSameMotion) {
  auto run = [] {
    NavWorld w;
    EXPECT_TRUE(w.Build(Floor().Input(), Settings()));
    // The test doesn't wait for the carving, so its timing is part of what must repeat.
    w.AddBoxObstacle({0, 1, 0}, {1, 1, 5}, 30);
    std::vector<NavAgentId> ids;
    for (int i = 0; i < 12; ++i) {
      ids.push_back(w.AddAgent({-15.f + i * 0.9f, 0, -10.f + i}));
      w.SetDestination(ids.back(), {15.f - i, 0, 10.f - i * 1.5f});
    }
    std::vector<Vector3> trace;
    for (int step = 0; step < 300; ++step) {
      w.Update(0.02f);
      for (NavAgentId id : ids) trace.push_back(w.GetPosition(id));
    }
    return trace;
  };
  const auto a = run(), b = run();
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i]) << i;
}

}  // namespace
}  // namespace ih
