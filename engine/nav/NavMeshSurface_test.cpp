/*
 * Checks which scene geometry reaches the navigation mesh and when the mesh is rebuilt. The tests
 * lay out objects around a surface, step the world so that the surface starts and registers, and
 * then probe points for walkable ground. The build count shows that changes made together share
 * one build and that nothing else sets one off. The two table tests use a World for each case, so
 * one case's objects cannot leak into the next.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/testing/NavSceneFixture.h"
#include "engine/nav/testing/NavTestLevel.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"

namespace ih {
namespace {

class NavMeshSurfaceTest : public navtest::NavSceneTest {
 protected:
  // The position is in world space even with a parent: Level gives its ground the same value as
  // the parent, and the ground of a level at x = 30 is probed at 30, not 60. Plane is 10 x 10 and
  // Cube 1 x 1 x 1 before scaling.
  GameObject* MeshObject(const char* name, const char* mesh, Vector3 at, Vector3 scale, Transform* parent = nullptr) {
    GameObject* g = MakeObject(name, at, parent);
    g->transform().set_localScale(scale);
    g->AddComponent<MeshFilter>()->mesh = mesh;
    g->AddComponent<MeshRenderer>();
    return g;
  }
  // A surface object with a 20 x 20 ground plane under it.
  NavMeshSurface* Level(const char* name, Vector3 at) {
    GameObject* level = MakeObject(name, at);
    MeshObject("Ground", "Plane", at, {2, 1, 2}, &level->transform());
    return level->AddComponent<NavMeshSurface>();
  }
  static bool Walkable(Vector3 p) {
    NavMeshHit hit;
    // The reach of 0.3 keeps the top of a crate 1 high and the floor below it apart.
    return NavMesh::SamplePosition(p, hit, 0.3f);
  }
  // Counts the entries that contain the text, whatever their severity.
  static int Warnings(const LogCapture& log, const char* text) {
    int n = 0;
    for (const LogEntry& e : log.entries()) n += e.message.find(text) != std::string::npos;
    return n;
  }
};

TEST_F(NavMeshSurfaceTest, BuildsAtStartAndAgentsWaitingForItWalkAroundBakedCrates) {
  LogCapture log;
  NavMeshAgent* a = MakeAgent({-8, 0, 0});  // before any mesh: waits without a warning
  NavMeshSurface* s = Level("Level", {});
  MeshObject("Crate", "Cube", {0, 1, 0}, {2, 2, 8}, &s->transform())->AddComponent<NavMeshModifier>()->notWalkable =
      true;
  // The surface registers in Start, which has not run yet, so there is nothing to build from.
  EXPECT_EQ(nav->buildCount(), 0);
  EXPECT_FALSE(a->isOnNavMesh());
  Step();
  EXPECT_EQ(nav->buildCount(), 1);
  ASSERT_TRUE(a->isOnNavMesh());
  EXPECT_EQ(Warnings(log, "not on the navigation mesh"), 0);

  ASSERT_TRUE(a->SetDestination({8, 0, 0}));
  // Half extents of the 2 x 2 x 8 crate. The straight line from x = -8 to x = 8 runs through its
  // middle, so the agent has to go round an end.
  const NavBox crate{{0, 1, 0}, {1, 1, 4}, 0};
  bool crossed = false;
  ASSERT_TRUE(StepUntil([&] {
    // Collected along the way, because a walk through the crate would not show in the final
    // position.
    crossed |= navtest::InsideBox(a->transform().position(), crate, 0.2f);
    return Arrived(*a, {8, 0, 0});
  }));
  EXPECT_FALSE(crossed);
  EXPECT_EQ(nav->buildCount(), 1);
}

// What goes into the mesh. Probes: west and east on the surface's ground, a yard that is not part of
// the surface's object tree (on layer 8), the top of a low crate on the ground and the floor under it.
TEST_F(NavMeshSurfaceTest, CollectsTheObjectsItIsAskedFor) {
  // The crate tweaks differ in what they leave behind: a solid crate closes both its top and the
  // floor beneath, while one left out of the build opens the floor and has no top.
  enum Tweak { None, IgnoreCrate, SolidCrate, ObstacleCrate, InactiveCrate, MirroredGround, FlippedGround };
  struct Case {
    const char* name;
    CollectObjects collect;
    int layerMask;
    Tweak tweak;
    bool west, east, yard, crateTop, underCrate;
  } cases[] = {
      {"children", CollectObjects::Children, ~0, None, true, true, false, true, false},
      {"all", CollectObjects::All, ~0, None, true, true, true, true, false},
      {"layer mask", CollectObjects::All, ~(1 << 8), None, true, true, false, true, false},
      {"volume", CollectObjects::Volume, ~0, None, true, false, false, false, false},
      {"ignored crate", CollectObjects::Children, ~0, IgnoreCrate, true, true, false, false, true},
      {"solid crate", CollectObjects::Children, ~0, SolidCrate, true, true, false, false, false},
      {"obstacle crate", CollectObjects::Children, ~0, ObstacleCrate, true, true, false, false, true},
      {"inactive crate", CollectObjects::Children, ~0, InactiveCrate, true, true, false, false, true},
      {"mirrored ground", CollectObjects::Children, ~0, MirroredGround, true, true, false, true, false},
      // Its underside faces up: not a floor.
      {"flipped ground", CollectObjects::Children, ~0, FlippedGround, false, false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    GameObject* level = MakeObject("Level", {});
    GameObject* ground = MeshObject("Ground", "Plane", {}, {2, 1, 2}, &level->transform());
    // The top is 3 x 3, which leaves about 2 x 2 walkable after the clearance of 0.5 on each side.
    // It lies 1 above the floor, less than the default agent height of 2, so nobody fits beneath.
    GameObject* crate = MeshObject("Crate", "Cube", {0, 0.5f, 0}, {3, 1, 3}, &level->transform());
    // Spans x from 20 to 30, well clear of the ground that ends at 10, and has no parent, so
    // Children cannot reach it.
    MeshObject("Yard", "Plane", {25, 0, 0}, {1, 1, 1})->set_layer(8);
    switch (c.tweak) {
      case None: break;
      case IgnoreCrate: crate->AddComponent<NavMeshModifier>()->ignoreFromBuild = true; break;
      case SolidCrate: crate->AddComponent<NavMeshModifier>()->notWalkable = true; break;
      // Carving stays off, so the open floor shows that an object with an obstacle is kept out of
      // the build rather than carved later.
      case ObstacleCrate: crate->AddComponent<NavMeshObstacle>(); break;
      case InactiveCrate: crate->SetActive(false); break;
      // A negative scale on one axis reverses the winding of the triangles; taken as they are,
      // they would face down and the floor would be lost.
      case MirroredGround: ground->transform().set_localScale({-2, 1, 2}); break;
      case FlippedGround: ground->transform().set_eulerAngles({180, 0, 0}); break;
    }
    auto* s = level->AddComponent<NavMeshSurface>();
    s->collectObjects = c.collect;
    s->layerMask = c.layerMask;
    s->center = {-6, 0, 0};  // x in [-10, -2]: the west half, short of the crate
    s->size = {8, 4, 20};
    // One tick runs Start, which registers the surface and so asks for the build.
    w.Tick(0.02f);
    EXPECT_EQ(Walkable({-6, 0, -6}), c.west);
    EXPECT_EQ(Walkable({6, 0, 6}), c.east);
    EXPECT_EQ(Walkable({25, 0, 0}), c.yard);
    EXPECT_EQ(Walkable({0, 1, 0}), c.crateTop);
    EXPECT_EQ(Walkable({0, 0, 0}), c.underCrate);
  }
}

// Built from colliders: a 20 x 20 box collider as ground and one shape on it per case, checked at the
// top of the shape, on the floor under it and on the floor beside it.
TEST_F(NavMeshSurfaceTest, BuildsFromPhysicsColliders) {
  struct Probe {
    Vector3 at;
    bool walkable;
  };
  struct Case {
    const char* name;
    // A plain function pointer is enough, since the lambdas capture nothing. Each one dresses the
    // same object, centred at y = 0.5.
    void (*make)(GameObject&);
    Probe probes[3];
  } cases[] = {
      {"box", [](GameObject& g) { g.AddComponent<BoxCollider>()->size = {3, 1, 3}; },
       {{{0, 1, 0}, true}, {{0, 0, 0}, false}, {{3, 0, 0}, true}}},
      {"trigger box", [](GameObject& g) {
         auto* b = g.AddComponent<BoxCollider>();
         b->size = {3, 1, 3};
         // Triggers are not solid, so the floor beneath stays walkable.
         b->isTrigger = true;
       },
       {{{0, 1, 0}, false}, {{0, 0, 0}, true}, {{3, 0, 0}, true}}},
      {"box on a moving body", [](GameObject& g) {
         g.AddComponent<BoxCollider>()->size = {3, 1, 3};
         // Without gravity the body does not fall during the tick, so the missing top comes from
         // the body being dynamic.
         g.AddComponent<Rigidbody>()->useGravity = false;
       },
       {{{0, 1, 0}, false}, {{0, 0, 0}, true}, {{3, 0, 0}, true}}},
      {"box on a kinematic body", [](GameObject& g) {
         g.AddComponent<BoxCollider>()->size = {3, 1, 3};
         g.AddComponent<Rigidbody>()->isKinematic = true;
       },
       {{{0, 1, 0}, true}, {{0, 0, 0}, false}, {{3, 0, 0}, true}}},
      {"sphere", [](GameObject& g) { g.AddComponent<SphereCollider>()->radius = 1.5f; },
       {{{0, 0, 0}, false}, {{1.5f, 0, 0}, false}, {{2.5f, 0, 0}, true}}},
      // Lying along x, 6 long.
      {"capsule", [](GameObject& g) {
         // Reaches x = 3 either way, so 2.5 lies beneath it and 4 is clear by 1, twice the agent
         // radius. Standing upright it would leave 2.5 open.
         auto* c = g.AddComponent<CapsuleCollider>();
         c->height = 6;
         c->direction = 0;
       },
       {{{2.5f, 0, 0}, false}, {{0, 0, 1.5f}, true}, {{4, 0, 0}, true}}},
      {"mesh collider", [](GameObject& g) {
         g.transform().set_localScale({3, 1, 3});
         g.AddComponent<MeshCollider>()->meshName = "Cube";
       },
       {{{0, 1, 0}, true}, {{0, 0, 0}, false}, {{3, 0, 0}, true}}},
      {"points collider", [](GameObject& g) {
         auto* m = g.AddComponent<MeshCollider>();
         // Three bits of i pick the signs of x, y and z: i = 5 gives (1.5, -0.5, 1.5). The eight
         // corners make the same 3 x 1 x 3 box as above.
         for (int i = 0; i < 8; ++i) m->points.push_back({(i & 1) ? 1.5f : -1.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 1.5f : -1.5f});
       },
       {{{0, 1, 0}, true}, {{0, 0, 0}, false}, {{3, 0, 0}, true}}},
      {"render mesh only", [](GameObject& g) {
         g.transform().set_localScale({3, 1, 3});
         g.AddComponent<MeshFilter>()->mesh = "Cube";
         g.AddComponent<MeshRenderer>();
       },
       {{{0, 1, 0}, false}, {{0, 0, 0}, true}, {{3, 0, 0}, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    GameObject* level = MakeObject("Level", {});
    // The box is 1 thick, so its top lies at y = 0.
    GameObject* ground = MakeObject("Ground", {0, -0.5f, 0}, &level->transform());
    ground->AddComponent<BoxCollider>()->size = {20, 1, 20};
    c.make(*MakeObject("Shape", {0, 0.5f, 0}, &level->transform()));
    level->AddComponent<NavMeshSurface>()->useGeometry = NavMeshCollectGeometry::PhysicsColliders;
    w.Tick(0.02f);
    for (const Probe& p : c.probes) EXPECT_EQ(Walkable(p.at), p.walkable) << p.at;
  }
}

TEST_F(NavMeshSurfaceTest, EverySurfaceGoesIntoTheOneMesh) {
  NavMeshSurface* a = Level("A", {});
  NavMeshSurface* b = Level("B", {30, 0, 0});
  NavMeshAgent* agent = MakeAgent({0, 0, 0});
  Step();
  // Both surfaces registered before the mesh was needed, so one build covers them.
  EXPECT_EQ(nav->buildCount(), 1);
  EXPECT_TRUE(Walkable({0, 0, 0}));
  EXPECT_TRUE(Walkable({30, 0, 0}));
  EXPECT_TRUE(agent->isOnNavMesh());

  // A surface going rebuilds without it; the agents on what is left stay put.
  b->set_enabled(false);
  Step();
  EXPECT_EQ(nav->buildCount(), 2);
  EXPECT_TRUE(Walkable({0, 0, 0}));
  EXPECT_FALSE(Walkable({30, 0, 0}));
  EXPECT_TRUE(agent->isOnNavMesh());
  // The surface has started by now, so enabling it registers it directly.
  b->set_enabled(true);
  Step();
  EXPECT_TRUE(Walkable({30, 0, 0}));

  // A new level replaces the old: its agents join the new mesh, the old ground is gone.
  Destroy(&a->gameObject());
  Destroy(&b->gameObject());
  NavMeshSurface* next = Level("Next", {100, 0, 0});
  // Two surfaces going and one coming are settled within this one step.
  Step();
  EXPECT_FALSE(Walkable({0, 0, 0}));
  EXPECT_TRUE(Walkable({100, 0, 0}));
  EXPECT_FALSE(agent->isOnNavMesh());
  // The agent is not carried over to the new ground; it joins once it has been put there and a
  // step has run.
  agent->transform().set_position({100, 0, 3});
  Step();
  EXPECT_TRUE(agent->isOnNavMesh());

  // No surface at all leaves no mesh.
  Destroy(&next->gameObject());
  Step();
  EXPECT_FALSE(nav->HasMesh());
  EXPECT_FALSE(agent->isOnNavMesh());
}

TEST_F(NavMeshSurfaceTest, BuildNavMeshPicksUpMovedGeometry) {
  NavMeshSurface* s = Level("Level", {});
  GameObject* deck = MeshObject("Deck", "Plane", {0, 3, 40}, {1, 1, 1}, &s->transform());
  Step();
  EXPECT_TRUE(Walkable({0, 3, 40}));
  // Moving an object does not mark the mesh as out of date; only a surface coming or going does.
  deck->transform().set_position({40, 3, 0});
  Step();
  EXPECT_TRUE(Walkable({0, 3, 40})) << "no rebuild without asking";
  ASSERT_TRUE(s->BuildNavMesh());
  EXPECT_FALSE(Walkable({0, 3, 40}));
  EXPECT_TRUE(Walkable({40, 3, 0}));
}

TEST_F(NavMeshSurfaceTest, NothingWalkableIsReportedAndLeavesNoMesh) {
  LogCapture log;
  GameObject* empty = MakeObject("Empty", {});
  auto* s = empty->AddComponent<NavMeshSurface>();
  Step();
  EXPECT_FALSE(nav->HasMesh());
  // A failed build is not tried again on its own, so the step and the HasMesh query together warn
  // once.
  EXPECT_EQ(Warnings(log, "nothing to build from"), 1);
  MeshObject("Ground", "Plane", {}, {1, 1, 1}, &empty->transform());
  // With ground in place the build gets past the empty check and fails on the settings instead.
  s->agentHeight = -1.f;
  EXPECT_FALSE(s->BuildNavMesh());
  EXPECT_EQ(Warnings(log, "agent height must be positive"), 1);
  // The earlier failures leave nothing behind that stops a good build.
  s->agentHeight = 2.f;
  EXPECT_TRUE(s->BuildNavMesh());
}

}  // namespace
}  // namespace ih
