/*
 * Runs a real agent on a small built mesh and compares the remaining distance with a sum taken
 * from the agent's own path corners. The fixture builds the floor and places the wall, but the
 * wall only shapes paths once the world has been ticked. Path requests are also answered during
 * ticks, so the tests call Step between setting a destination and reading a path.
 */
#include <gtest/gtest.h>

#include <limits>

#include "arcade/base/NavMeshExtensions.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/NavSystem.h"

namespace ih {
namespace {

constexpr float kNoPath = 3.4028235e38f;

// A 40 x 40 floor with a 12-long wall across the middle, carved.
class NavMeshExtensionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetConsole(false);
    const Vector3 v[4] = {{-20, 0, -20}, {-20, 0, 20}, {20, 0, 20}, {20, 0, -20}};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    NavBuildInput in;
    in.vertices = v;
    in.indices = idx;
    NavBuildSettings s;
    s.tileSize = 32;
    ASSERT_TRUE(world.GetSystem<NavSystem>()->Build(in, s));
    auto* wall = (new GameObject("Wall"))->AddComponent<NavMeshObstacle>();
    wall->transform().set_position({0, 1, 0});
    wall->size = {2, 2, 12};
    wall->carving = true;
  }
  void TearDown() override { Log::SetConsole(true); }
  NavMeshAgent* Agent(Vector3 at) {
    auto* g = new GameObject("Agent");
    g->transform().set_position(at);
    return g->AddComponent<NavMeshAgent>();
  }
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) world.Tick(0.02f);
  }

  World world;
};

TEST_F(NavMeshExtensionsTest, NoUsablePathReadsAsTheLargestFloat) {
  // Ties the literal to the limit the function returns, so the checks below compare against the
  // exact value.
  EXPECT_EQ(kNoPath, std::numeric_limits<float>::max());
  NavMeshAgent* a = Agent({-12, 0, 0});
  EXPECT_EQ(NavMeshExtensions::GetPathRemainingDistance(*a), kNoPath) << "no destination";
  ASSERT_TRUE(a->SetDestination({12, 0, 0}));
  // No tick has run since the request, so the path is still being computed.
  ASSERT_TRUE(a->pathPending());
  EXPECT_EQ(NavMeshExtensions::GetPathRemainingDistance(*a), kNoPath) << "pending";
  // The floor ends at x = 20, so this agent has no mesh under it.
  NavMeshAgent* off = Agent({100, 0, 0});
  EXPECT_EQ(NavMeshExtensions::GetPathRemainingDistance(*off), kNoPath) << "off the mesh";
}

TEST_F(NavMeshExtensionsTest, SumsTheLegsOfTheCurrentPath) {
  NavMeshAgent* a = Agent({-12, 0, 0});
  Step(5);  // the wall is carved
  ASSERT_TRUE(a->SetDestination({12, 0, 0}));
  Step(5);
  ASSERT_FALSE(a->pathPending());
  const std::vector<Vector3> c = a->path().corners;
  // Three corners mean at least one bend; a straight path would have two and prove nothing about
  // summing.
  ASSERT_GE(c.size(), 3u);
  float legs = 0.f;
  for (size_t i = 1; i < c.size(); ++i) legs += Vector3::Distance(c[i - 1], c[i]);
  const float d = NavMeshExtensions::GetPathRemainingDistance(*a);
  EXPECT_NEAR(d, legs, 1e-4f);
  // Straight across is 24. Around a wall end at z = 6, ignoring the agent's radius, it is about
  // 12.5 + 2 + 12.5 = 27.
  EXPECT_GT(d, 24.5f);  // bent around the wall, longer than straight across
  EXPECT_LT(d, 30.f);

  // A destination where the agent stands leaves one corner: nothing left to go.
  for (int i = 0; i < 1000 && a->velocity().magnitude() > 1e-4f; ++i) Step();
  ASSERT_TRUE(a->SetDestination(a->transform().position()));
  Step(5);
  ASSERT_FALSE(a->pathPending());
  ASSERT_EQ(a->path().corners.size(), 1u);
  EXPECT_EQ(NavMeshExtensions::GetPathRemainingDistance(*a), 0.f);
}

}  // namespace
}  // namespace ih
