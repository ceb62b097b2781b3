/*
 * Exercises carved holes from the outside: scene objects are scaled, moved, switched off and
 * destroyed, the world is stepped, and points of the mesh are probed. The fixture builds one flat
 * floor up front, so ground missing at a probe comes from an obstacle. Settle belongs between a
 * change and its probe, because obstacles act during a step and the mesh may need further steps to
 * catch up.
 */
#include <gtest/gtest.h>

#include "engine/nav/NavMesh.h"
#include "engine/nav/testing/NavSceneFixture.h"
#include "engine/nav/testing/NavTestLevel.h"

namespace ih {
namespace {

class NavMeshObstacleTest : public navtest::NavSceneTest {
 protected:
  void SetUp() override {
    NavSceneTest::SetUp();
    ASSERT_TRUE(nav->Build(navtest::Floor().Input(), navtest::Settings()));
  }
  // The first step is unconditional: a changed obstacle is noticed in the fixed step, so without
  // it the wait could end at once on the old mesh.
  void Settle() {
    Step();
    ASSERT_TRUE(StepUntil([&] { return nav->navWorld().CarvingUpToDate(); }, 100));
  }
  static bool Walkable(Vector3 p) {
    NavMeshHit hit;
    return NavMesh::SamplePosition(p, hit, 0.2f);
  }
};

// Holes follow the scaled shape and grow by the build's agent radius (0.5).
TEST_F(NavMeshObstacleTest, HolesHaveTheScaledShape) {
  struct Case {
    const char* name;
    NavMeshObstacleShape shape;
    Vector3 scale;
    // In degrees. At 90 the long side of the 5 x 2 hole lies along z, so the two probes swap axes.
    float yaw;
    Vector3 inside, outside;  // relative to the obstacle
  } cases[] = {
      // Box 1 x 1 x 1 scaled to 4 x 2 x 1: hole 5 x 2 with the clearance.
      {"scaled box", NavMeshObstacleShape::Box, {4, 2, 1}, 0, {2.2f, 0, 0}, {0, 0, 1.4f}},
      {"turned box", NavMeshObstacleShape::Box, {4, 2, 1}, 90, {0, 0, 2.2f}, {1.4f, 0, 0}},
      // Cylinder radius 0.5 scaled by 3 (the wider of x and z): hole radius 2.
      {"scaled capsule", NavMeshObstacleShape::Capsule, {3, 1, 2}, 0, {0, 0, 1.8f}, {0, 0, 2.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* g = MakeObject("Obstacle", {0, 0.5f, 0});
    g->transform().set_localScale(c.scale);
    g->transform().set_eulerAngles({0, c.yaw, 0});
    auto* o = g->AddComponent<NavMeshObstacle>();
    o->shape = c.shape;
    // With y scale 1 and the object at 0.5 the cylinder spans y from 0 to 1, standing on the
    // floor.
    o->height = 1.f;
    o->carving = true;
    Settle();
    EXPECT_FALSE(Walkable(c.inside));
    EXPECT_TRUE(Walkable(c.outside));
    DestroyImmediate(g);
    Settle();
    EXPECT_TRUE(Walkable(c.inside));
  }
}

TEST_F(NavMeshObstacleTest, CarvingFollowsTheSwitchAndTheComponentsLife) {
  NavMeshObstacle* o = MakeCarvingBox({0, 0, 0}, {2, 1, 2});
  Settle();
  EXPECT_FALSE(Walkable({0, 0, 0}));
  o->carving = false;
  Settle();
  EXPECT_FALSE(o->isCarved());
  EXPECT_TRUE(Walkable({0, 0, 0}));
  o->carving = true;
  Settle();
  EXPECT_FALSE(Walkable({0, 0, 0}));
  o->set_enabled(false);
  Settle();
  EXPECT_TRUE(Walkable({0, 0, 0}));
  o->set_enabled(true);
  Settle();
  EXPECT_FALSE(Walkable({0, 0, 0}));
  Destroy(&o->gameObject());
  Settle();
  EXPECT_TRUE(Walkable({0, 0, 0}));
}

TEST_F(NavMeshObstacleTest, MovingObstaclesCarveAgainPastTheThreshold) {
  // Hole x in [-1.5, 1.5] around a 2-wide box; probes at x = 2 and x = 0.
  NavMeshObstacle* o = MakeCarvingBox({0, 0, 0}, {2, 1, 2});
  o->carveOnlyStationary = false;
  o->carvingMoveThreshold = 1.f;
  Settle();
  Transform& t = o->transform();
  t.set_position(t.position() + Vector3(0.8f, 0, 0));
  Settle();
  EXPECT_TRUE(Walkable({2, 0, 0})) << "within the threshold the hole stays";
  // Now 1.2 from the carved place although neither push alone reached 1, so the distance must
  // count from the last carve. The new hole spans x from -0.3 to 2.7.
  t.set_position(t.position() + Vector3(0.4f, 0, 0));
  Settle();
  EXPECT_FALSE(Walkable({2, 0, 0}));
  EXPECT_TRUE(Walkable({-1.2f, 0, 0}));
}

TEST_F(NavMeshObstacleTest, StationaryOnlyObstaclesLiftTheirHoleWhileMoving) {
  NavMeshObstacle* o = MakeCarvingBox({0, 0, 0}, {2, 1, 2});
  o->carvingTimeToStationary = 0.5f;
  Settle();
  Transform& t = o->transform();
  // Pushed along at 10 units per second: no hole anywhere meanwhile.
  for (int i = 0; i < 10; ++i) {
    t.set_position(t.position() + Vector3(0.2f, 0, 0));
    Step();
    ASSERT_FALSE(o->isCarved()) << i;
  }
  // Resting where it stopped, it carves again after carvingTimeToStationary.
  int rested = 0;
  bool open = false;
  while (!o->isCarved() && rested < 100) {
    Step();
    ++rested;
    // Probed only once the mesh has caught up, since a lifted hole can linger for a few steps.
    if (nav->navWorld().CarvingUpToDate()) open |= Walkable({0, 0, 0}) && Walkable({2, 0, 0});
  }
  EXPECT_TRUE(open);
  // 25 steps of 0.02 make 0.5; the tolerance lets the count be one step off either way.
  EXPECT_NEAR(rested * 0.02f, 0.5f, 0.03f);
  Settle();
  // Ten pushes of 0.2 end at x = 2, so the new hole spans 0.5 to 3.5 and the starting place is
  // free.
  EXPECT_FALSE(Walkable({2, 0, 0}));
  EXPECT_TRUE(Walkable({0, 0, 0}));
}

TEST_F(NavMeshObstacleTest, BadShapesAreRefusedOnceAndCarveWhenFixed) {
  LogCapture log;
  NavMeshObstacle* o = MakeCarvingBox({0, 0, 0}, {2, 0, 2});
  // The box has no height. Ten steps with the same bad shape must log one refusal, not ten.
  Step(10);
  EXPECT_FALSE(o->isCarved());
  int refusals = 0;
  for (const LogEntry& e : log.entries()) refusals += e.message.find("box obstacle") != std::string::npos;
  EXPECT_EQ(refusals, 1);
  o->size = {2, 1, 2};
  Settle();
  EXPECT_TRUE(o->isCarved());
  EXPECT_FALSE(Walkable({0, 0, 0}));
}

}  // namespace
}  // namespace ih
