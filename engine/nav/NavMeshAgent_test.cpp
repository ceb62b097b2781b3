/*
 * Drives agents, carving obstacles and the static queries through fixed steps on small flat meshes
 * and checks what a game would see: transforms, destinations, path states and warnings. The
 * fixture builds a floor before each test body, so a test that builds again or adds a surface
 * exercises the replacement of a live mesh. The usual course is to give an order, step until a
 * condition holds and compare with a tolerance. Where an agent must keep clear of something, the
 * result is gathered during the walk, since a check at the end would miss a brief crossing.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/testing/NavSceneFixture.h"
#include "engine/nav/testing/NavTestLevel.h"
#include "engine/render/Renderer.h"

namespace ih {
namespace {

using navtest::Floor;
using navtest::Settings;

// With the default radius of 0.5 this leaves 0.3 for voxel rounding.
constexpr float kClearance = 0.2f;  // agent radius less what voxels may shave off

// A 40 x 40 floor built directly; agents cross it along x.
class NavMeshAgentTest : public navtest::NavSceneTest {
 protected:
  // The base fixture goes first so that nav is ready for the build.
  void SetUp() override {
    NavSceneTest::SetUp();
    ASSERT_TRUE(nav->Build(Floor().Input(), Settings()));
  }
  std::vector<Vector3> Corners(const NavMeshAgent& a) { return a.path().corners; }

  Vector3 west{-12, 0, 0}, east{12, 0, 0};
};

TEST_F(NavMeshAgentTest, WalksAroundAnObstacleCarvedAfterTheBuild) {
  // The wall covers z from -6 to 6, so it blocks the straight line from west to east but leaves
  // room to pass at both ends.
  NavMeshObstacle* wall = MakeCarvingBox({0, 0, 0}, {2, 2, 12});
  NavMeshAgent* a = MakeAgent(west);
  // About 14 degrees per step of 0.02 s, quick enough for the facing to keep up with the velocity
  // within the limit checked at the end.
  a->angularSpeed = 720.f;
  ASSERT_TRUE(a->isOnNavMesh());
  ASSERT_TRUE(a->SetDestination(east));
  // No step has run since the order, so the path is still being worked out and its length is
  // unknown.
  EXPECT_TRUE(a->pathPending());
  EXPECT_EQ(a->remainingDistance(), Mathf::Infinity);
  ASSERT_TRUE(StepUntil([&] { return !a->pathPending(); }, 10));
  EXPECT_TRUE(wall->isCarved());
  // The first path may have been planned before the cut reached the mesh. This second wait ends
  // once carving is done and no new path is pending; before that the corners could still lead
  // through the wall.
  ASSERT_TRUE(StepUntil([&] { return nav->navWorld().CarvingUpToDate() && !a->pathPending(); }, 50));
  EXPECT_EQ(a->pathStatus(), NavMeshPathStatus::PathComplete);
  EXPECT_TRUE(a->hasPath());

  const NavBox box{{0, 1, 0}, {1, 1, 6}, 0};
  const NavMeshPath path = a->path();
  // A straight route has two corners, its start and its end; going round the wall needs at least
  // one more.
  ASSERT_GE(path.corners.size(), 3u);
  EXPECT_LT(Vector3::Distance(path.corners.back(), east), 0.05f);
  for (size_t i = 0; i + 1 < path.corners.size(); ++i)
    EXPECT_FALSE(navtest::SegmentCrossesBox(path.corners[i], path.corners[i + 1], box, kClearance));

  bool crossed = false;
  float facingError = 0.f;
  int steps = 0;
  ASSERT_TRUE(StepUntil([&] {
    crossed |= navtest::InsideBox(a->transform().position(), box, kClearance);
    // The first 25 steps are half a second in which the agent may still be turning from its
    // starting pose, and at low speed the direction of motion says little.
    if (++steps > 25 && a->velocity().magnitude() > 1.f)  // past the first turn
      facingError = std::fmax(facingError, Vector3::Angle(a->transform().forward(), a->velocity()));
    return Arrived(*a, east);
  }));
  EXPECT_FALSE(crossed);
  // The transform follows the agent and faces where it goes.
  EXPECT_LT(Vector3::Distance(a->transform().position(), a->nextPosition()), 1e-5f);
  EXPECT_LT(facingError, 15.f);
  EXPECT_NEAR(a->remainingDistance(), 0.f, 0.3f);
}

TEST_F(NavMeshAgentTest, TurnsAtAngularSpeed) {
  NavMeshAgent* a = MakeAgent(west);
  a->angularSpeed = 90.f;
  a->transform().set_eulerAngles({0, 180, 0});  // facing away from the destination
  Step();
  ASSERT_TRUE(a->SetDestination(east));
  // Rotation follows the velocity and not the destination, so the measurement can start only once
  // the agent moves.
  ASSERT_TRUE(StepUntil([&] { return a->velocity().magnitude() > 0.05f; }, 20));
  const float start = a->transform().eulerAngles().y;
  Step(25);  // half a second
  // The turn from 180 to 90 degrees takes a second at this rate, so half a second covers 45 and
  // the end is not reached yet. The absolute value is needed because the angle shrinks.
  EXPECT_NEAR(std::fabs(Mathf::DeltaAngle(start, a->transform().eulerAngles().y)), 45.f, 2.f);
  ASSERT_TRUE(StepUntil([&] { return std::fabs(Mathf::DeltaAngle(a->transform().eulerAngles().y, 90.f)) < 1.f; }, 200));
}

TEST_F(NavMeshAgentTest, AgentsDoNotOverlap) {
  // The small opposite offsets in z keep the meeting from being perfectly head-on.
  NavMeshAgent* a = MakeAgent({-8, 0, 0.05f});
  NavMeshAgent* b = MakeAgent({8, 0, -0.05f});
  a->radius = b->radius = 0.6f;
  ASSERT_TRUE(a->SetDestination({8, 0, 0}));
  ASSERT_TRUE(b->SetDestination({-8, 0, 0}));
  float closest = 1e9f;
  ASSERT_TRUE(StepUntil([&] {
    closest = std::fmin(closest, Vector3::Distance(a->transform().position(), b->transform().position()));
    return Arrived(*a, {8, 0, 0}) && Arrived(*b, {-8, 0, 0});
  }));
  // Two radii of 0.6 put the centres at least 1.2 apart; 0.05 of overlap is tolerated.
  EXPECT_GE(closest, 1.2f - 0.05f);
}

TEST_F(NavMeshAgentTest, MovingTheTransformByHandWarpsAndKeepsTheDestination) {
  NavMeshAgent* a = MakeAgent(west);
  ASSERT_TRUE(a->SetDestination(east));
  Step(30);
  ASSERT_GT(a->velocity().magnitude(), 0.5f);

  // The next step sees the changed transform version and warps the agent. As a warp drops the
  // crowd's path, arriving at east afterwards shows that the destination was given again.
  a->transform().set_position({0, 0, 10});
  Step();
  EXPECT_LT(Vector3::Distance(a->nextPosition(), {0, 0, 10}), 0.25f);
  EXPECT_LT(Vector3::Distance(a->destination(), east), 0.05f);
  ASSERT_TRUE(StepUntil([&] { return Arrived(*a, east); }));
}

TEST_F(NavMeshAgentTest, WarpDropsThePath) {
  NavMeshAgent* a = MakeAgent(west);
  ASSERT_TRUE(a->SetDestination(east));
  Step(30);
  ASSERT_TRUE(a->Warp({5, 0, 5}));
  EXPECT_LT(Vector3::Distance(a->transform().position(), {5, 0, 5}), 0.25f);
  EXPECT_FALSE(a->hasPath());
  EXPECT_EQ(a->pathStatus(), NavMeshPathStatus::PathInvalid);
  // An order that survived the warp would show here: from rest at 8 units per second squared,
  // these 0.4 s cover about 0.64, well over the tolerance of 0.25.
  Step(20);
  EXPECT_LT(Vector3::Distance(a->transform().position(), {5, 0, 5}), 0.25f);
  // There is no mesh at x = 300, so the warp fails and must leave the transform where it was.
  EXPECT_FALSE(a->Warp({300, 0, 0}));
  EXPECT_LT(Vector3::Distance(a->transform().position(), {5, 0, 5}), 0.25f);
}

TEST_F(NavMeshAgentTest, OffTheMeshTheAgentWarnsOnceAndWaitsToBePlaced) {
  LogCapture log;
  NavMeshAgent* a = MakeAgent({100, 0, 0});
  EXPECT_FALSE(a->isOnNavMesh());
  EXPECT_FALSE(a->SetDestination(east));
  EXPECT_FALSE(a->pathPending());
  EXPECT_EQ(a->pathStatus(), NavMeshPathStatus::PathInvalid);
  EXPECT_EQ(a->remainingDistance(), Mathf::Infinity);
  EXPECT_EQ(nav->navWorld().agentCount(), 0);
  a->transform().set_position({100, 0, 5});  // still off: no second warning
  Step(10);
  EXPECT_EQ(a->transform().position(), Vector3(100, 0, 5));
  auto warnings = [&] {
    int n = 0;
    // The comparison adds 1 for an entry that contains the text and 0 otherwise.
    for (const LogEntry& e : log.entries()) n += e.message.find("not on the navigation mesh") != std::string::npos;
    return n;
  };
  EXPECT_EQ(warnings(), 1);

  // Moved onto the mesh by hand it joins; walked off by hand it leaves again, with one new warning.
  a->transform().set_position({3, 0, 3});
  Step();
  EXPECT_TRUE(a->isOnNavMesh());
  EXPECT_EQ(nav->navWorld().agentCount(), 1);
  // The join just before cleared the warned flag, which is why leaving the mesh now warns a second
  // time.
  a->transform().set_position({-100, 0, 3});
  Step();
  EXPECT_FALSE(a->isOnNavMesh());
  EXPECT_EQ(nav->navWorld().agentCount(), 0);
  EXPECT_EQ(warnings(), 2);
  EXPECT_TRUE(a->Warp(west));
  EXPECT_TRUE(a->isOnNavMesh());
  EXPECT_TRUE(a->SetDestination(east));
}

TEST_F(NavMeshAgentTest, ParametersChangedAtRunTimeTakeEffect) {
  NavMeshAgent* a = MakeAgent({-15, 0, 0});
  ASSERT_TRUE(a->SetDestination({15, 0, 0}));
  // 1.2 s in all, while reaching 3.5 at 8 units per second squared takes about 0.44 s, so the
  // agent is at full speed.
  Step(60);
  EXPECT_NEAR(a->velocity().magnitude(), 3.5f, 0.2f);
  a->speed = 6.f;
  a->acceleration = 30.f;
  // Going from 3.5 to 6 at 30 units per second squared takes under 0.1 s of these 0.4 s.
  Step(20);
  EXPECT_NEAR(a->velocity().magnitude(), 6.f, 0.3f);

  // A wider agent shoulders its resting neighbour aside.
  NavMeshAgent* b = MakeAgent({-5, 0, 10});
  NavMeshAgent* c = MakeAgent({-4, 0, 10});
  Step(10);
  // Two agents of radius 0.5 just touch at a distance of 1, so neither should have been pushed
  // yet.
  ASSERT_NEAR(Vector3::Distance(b->transform().position(), c->transform().position()), 1.f, 0.05f);
  b->radius = 1.5f;
  Step(50);
  // The radii now add up to 2, less 0.1 of tolerance.
  EXPECT_GT(Vector3::Distance(b->transform().position(), c->transform().position()), 1.9f);
}

TEST_F(NavMeshAgentTest, StoppedAgentBrakesAndResumes) {
  NavMeshAgent* a = MakeAgent(west);
  ASSERT_TRUE(a->SetDestination(east));
  Step(50);
  a->set_isStopped(true);
  ASSERT_TRUE(StepUntil([&] { return a->velocity().magnitude() < 1e-3f; }, 100));
  const Vector3 halted = a->transform().position();
  Step(30);
  // Exact equality is meant: a halted agent must not creep at all.
  EXPECT_EQ(a->transform().position(), halted);
  // Stopping keeps the path, so clearing the flag is enough to go on without a new order.
  EXPECT_TRUE(a->hasPath());
  a->set_isStopped(false);
  EXPECT_TRUE(StepUntil([&] { return Arrived(*a, east); }));
}

TEST_F(NavMeshAgentTest, JoinsWhileEnabledAndActiveAndLeavesOtherwise) {
  NavWorld& w = nav->navWorld();
  NavMeshAgent* a = MakeAgent(west);
  GameObject* parent = MakeObject("Squad", {});
  NavMeshAgent* b = MakeAgent({0, 0, 5}, &parent->transform());
  EXPECT_EQ(w.agentCount(), 2);
  a->set_enabled(false);
  EXPECT_EQ(w.agentCount(), 1);
  EXPECT_FALSE(a->isOnNavMesh());
  EXPECT_FALSE(a->SetDestination(east));
  // The agent's own enabled flag stays set here; it has to leave because its parent became
  // inactive.
  parent->SetActive(false);
  EXPECT_EQ(w.agentCount(), 0);

  // Back where its transform is now, without the old destination.
  a->transform().set_position({3, 0, -3});
  a->set_enabled(true);
  EXPECT_EQ(w.agentCount(), 1);
  EXPECT_LT(Vector3::Distance(a->nextPosition(), {3, 0, -3}), 0.25f);
  // OnEnable forgets the destination, unlike a rebuild or a move by hand.
  EXPECT_FALSE(a->hasPath());
  parent->SetActive(true);
  EXPECT_EQ(w.agentCount(), 2);

  // Destroying the whole object and, further down, only the component must both take the agent out
  // of the crowd. The count is read after a step in each case.
  Destroy(&b->gameObject());
  Step();
  EXPECT_EQ(w.agentCount(), 1);
  Destroy(a);
  Step();
  EXPECT_EQ(w.agentCount(), 0);
}

TEST_F(NavMeshAgentTest, RebuildingKeepsAgentsTheirDestinationsAndCarves) {
  NavMeshObstacle* wall = MakeCarvingBox({0, 0, 0}, {2, 2, 12});
  NavMeshAgent* a = MakeAgent(west);
  ASSERT_TRUE(a->SetDestination(east));
  Step(40);
  const Vector3 before = a->transform().position();

  // The build gives the agent a new place in a new crowd, so what matches below was carried over
  // by the component.
  ASSERT_TRUE(nav->Build(Floor().Input(), Settings()));
  EXPECT_TRUE(a->isOnNavMesh());
  EXPECT_TRUE(wall->isCarved());
  EXPECT_LT(Vector3::Distance(a->nextPosition(), before), 0.25f);
  EXPECT_LT(Vector3::Distance(a->destination(), east), 0.05f);
  const NavBox box{{0, 1, 0}, {1, 1, 6}, 0};
  bool crossed = false;
  ASSERT_TRUE(StepUntil([&] {
    crossed |= navtest::InsideBox(a->transform().position(), box, kClearance);
    return Arrived(*a, east);
  }));
  EXPECT_FALSE(crossed);

  // A mesh that no longer reaches the agent leaves it idle.
  ASSERT_TRUE(nav->Build(Floor(10, {100, 0, 0}).Input(), Settings()));
  EXPECT_FALSE(a->isOnNavMesh());
}

TEST_F(NavMeshAgentTest, BaseOffsetAndUpdateFlags) {
  NavMeshAgent* a = MakeAgent({-10, 1, 0});
  a->baseOffset = 1.f;
  // The offset was changed after the agent joined, so the warp seats it again: mesh height 0 plus
  // offset 1 puts the transform at y = 1.
  ASSERT_TRUE(a->Warp({-10, 0, 0}));
  EXPECT_NEAR(a->transform().position().y, 1.f, 0.05f);
  ASSERT_TRUE(a->SetDestination({0, 0, 0}));
  Step(40);
  EXPECT_NEAR(a->transform().position().y, 1.f, 0.05f);

  // Without updatePosition the simulation runs on and the transform is left to the game.
  a->updatePosition = false;
  const Vector3 held = a->transform().position();
  Step(20);
  EXPECT_EQ(a->transform().position(), held);
  // Cruising at 3.5 units per second for 0.4 s adds about 1.4, so 0.5 leaves ample room.
  EXPECT_GT(a->nextPosition().x, held.x + 0.5f);
  a->transform().set_position({5, 1, 5});  // no teleport either
  Step();
  EXPECT_GT(a->nextPosition().x, held.x + 0.5f);
  // This is the check that rules out a teleport, which would have put z near 5; the test on x
  // would also pass at x = 5.
  EXPECT_LT(a->nextPosition().z, 1.f);
}

TEST_F(NavMeshAgentTest, StaticQueriesSeeTheCarvedMesh) {
  MakeCarvingBox({0, 0, 0}, {2, 2, 12});
  Step();  // carving was switched on after the obstacle was enabled
  ASSERT_TRUE(StepUntil([&] { return nav->navWorld().CarvingUpToDate(); }, 50));
  NavMeshHit hit;
  ASSERT_TRUE(NavMesh::SamplePosition({5, 0.5f, 5}, hit, 1.f));
  EXPECT_NEAR(hit.position.y, 0.f, 0.1f);
  EXPECT_NEAR(hit.distance, 0.5f, 0.1f);
  // The floor is 3 below the source, beyond the limit of 1.
  EXPECT_FALSE(NavMesh::SamplePosition({5, 3, 5}, hit, 1.f));
  EXPECT_TRUE(NavMesh::Raycast(west, east, hit));
  // The wall's face is at x = -1, and the mesh ends an agent radius of 0.5 before it. The ray
  // tested next runs at z = 10, past the wall's end at 6, and is free.
  EXPECT_NEAR(hit.position.x, -1.5f, 0.3f);
  EXPECT_FALSE(NavMesh::Raycast({-10, 0, 10}, {10, 0, 10}, hit));
  NavMeshPath path;
  ASSERT_TRUE(NavMesh::CalculatePath(west, east, NavMesh::AllAreas, path));
  EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
  EXPECT_GT(path.corners.size(), 2u);
  // The path object is used again, so a failed query must overwrite the status left by the
  // successful one.
  EXPECT_FALSE(NavMesh::CalculatePath(west, {300, 0, 0}, NavMesh::AllAreas, path));
  EXPECT_EQ(path.status, NavMeshPathStatus::PathInvalid);
}

// The game's enemies steer towards proxies that walk a flat reference ground far below the level, in a
// frame shifted by the level's offset V: reference = real - V, with the agents' height from their root.
TEST_F(NavMeshAgentTest, ProxiesWalkAReferenceGroundUnderTheirRoot) {
  const float R = -100.f;
  const Vector3 V(100, 0, -50);
  GameObject* reference = MakeObject("ReferenceGround", {0, R, 0});
  GameObject* ground = MakeObject("Ground", {0, R, 0}, &reference->transform());
  ground->transform().set_localScale({6, 1, 6});
  ground->AddComponent<MeshFilter>()->mesh = "Plane";
  ground->AddComponent<MeshRenderer>();
  reference->AddComponent<NavMeshSurface>();
  Step();  // the surface replaces the fixture's floor
  GameObject* agentsRoot = MakeObject("AgentsRoot", {0, R, 0});
  GameObject* obstaclesRoot = MakeObject("ObstaclesRoot", {});

  // Created for real position (110, 3, -40): at (10, R, 10), whatever the caller's height.
  const Vector3 real(110, 3, -40);
  GameObject* proxy = MakeObject("Proxy", {real.x - V.x, R - V.y, real.z - V.z}, &agentsRoot->transform());
  NavMeshAgent* a = proxy->AddComponent<NavMeshAgent>();
  ASSERT_TRUE(a->isOnNavMesh());
  Step(5);
  EXPECT_LT(Vector3::Distance(a->transform().position() + V, {110, R, -40}), 1e-3f);

  // A level obstacle at height 2 is mirrored at 2 + R and cuts the reference ground.
  GameObject* block = MakeObject("Block", {5, 2 + R, 5}, &obstaclesRoot->transform());
  block->transform().set_localScale({3, 4, 3});
  // Carving is switched on after the component was enabled, so the cut is made by a later step and
  // not by this line.
  block->AddComponent<NavMeshObstacle>()->carving = true;
  EXPECT_NEAR(block->transform().position().y, -98.f, 1e-4f);

  // Real point (100, 0, -50) is the reference origin; the agent gets there on the ground below it.
  ASSERT_TRUE(a->SetDestination(Vector3(100, 0, -50) - V));
  EXPECT_LT(Vector3::Distance(a->destination(), {0, R, 0}), 0.05f);
  // Half of the block's 3 x 4 x 3 scale. It stands on the ground from y = -100 to -96, across the
  // diagonal from (10, 10) to the origin.
  const NavBox box{{5, R + 2, 5}, {1.5f, 2, 1.5f}, 0};
  bool crossed = false;
  // Both start values lie outside the expected range, so the first step replaces them.
  float lowest = 0.f, highest = -1e9f;
  ASSERT_TRUE(StepUntil([&] {
    const Vector3 p = a->transform().position();
    crossed |= navtest::InsideBox(p, box, kClearance);
    lowest = std::fmin(lowest, p.y);
    highest = std::fmax(highest, p.y);
    return Arrived(*a, {0, R, 0});
  }));
  EXPECT_FALSE(crossed);
  EXPECT_NEAR(lowest, R, 0.1f);
  EXPECT_NEAR(highest, R, 0.1f);

  // The level re-centres: the proxy is put at the enemy's real position less the new offset.
  const Vector3 V2(120, 0, -50);
  // This comes to (-10, -99.5, 10), half a unit above the ground, and the snap onto the mesh
  // closes that gap. Adding V2 back gives (110, -100, -40), the point checked below.
  a->transform().set_position(Vector3(110, 0.5f, -40) - V2 + Vector3(0, R, 0));
  Step();
  EXPECT_LT(Vector3::Distance(a->nextPosition() + V2, {110, R, -40}), 0.25f);
}

}  // namespace
}  // namespace ih
