// Counts every heap allocation in this test program, Detour's own included.
#include <gtest/gtest.h>
#include <recastnavigation/DetourAlloc.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/NavSystem.h"
#include "engine/nav/NavWorld.h"
#include "engine/nav/testing/NavTestLevel.h"

namespace {
// Both counters run for the whole program; the tests zero them just before the stretch they
// measure. They are atomic because an allocation may come from any thread.
std::atomic<long> gNews{0};
std::atomic<long> gDetourAllocs{0};

// Calls malloc directly rather than operator new, so Detour's blocks are counted here and not in
// gNews as well.
void* CountedDetourAlloc(size_t size, dtAllocHint) {
  ++gDetourAllocs;
  return std::malloc(size);
}
void DetourFree(void* p) { std::free(p); }
}  // namespace

// Replaces the global operator for the whole program. A size of 0 becomes 1 because malloc(0) may
// return null, while operator new must return a usable pointer or throw.
void* operator new(size_t size) {
  ++gNews;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Forwards to the single-object form, which does the counting, so an array counts once.
void* operator new[](size_t size) { return operator new(size); }
// The standard library asks for nothrow blocks too (stable_sort's buffer); they must come from here as
// well, since they are freed by the delete below.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  ++gNews;
  return std::malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
// Each replaced form of new takes its memory from malloc, so each form of delete has to hand it to
// free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace ih {
namespace {

TEST(NavAlloc, WarmFramesAllocateNothing) {
  // Installed before the world is built, so Detour's memory comes from the counting function from
  // the start.
  dtAllocSetCustom(CountedDetourAlloc, DetourFree);
  Log::SetConsole(false);
  NavWorld world;
  ASSERT_TRUE(world.Build(navtest::Floor().Input(), navtest::Settings()));
  world.AddBoxObstacle({0, 1, 0}, {1, 1, 6}, 15);
  std::vector<NavAgentId> ids;
  std::vector<Vector3> targets;
  for (int i = 0; i < 60; ++i) {
    NavAgentParams p;
    // The remainders vary separation and stopping distance from agent to agent, so the measured
    // frames run with both settings on and off.
    p.separation = (i % 3) ? 1.f : 0.f;
    p.stoppingDistance = (i % 4) ? 0.5f : 0.f;
    ids.push_back(world.AddAgent({-18.f + (i % 6) * 1.5f, 0, -15.f + (i / 6) * 3}, p));
    targets.push_back({16.f - (i % 5), 0, 15.f - (i / 6) * 3});
    world.SetDestination(ids.back(), targets.back());
  }
  std::array<Vector3, NavWorld::kMaxCorners> corners;
  float sink = 0;
  // What a game frame does with every agent: drag its target a little, read its state, step.
  auto frame = [&](int step) {
    for (size_t i = 0; i < ids.size(); ++i) {
      // The target moves 0.05 a step for 50 steps and then back, so it strays at most 2.5 from its
      // start and stays near the path's end.
      targets[i].z += (step % 100 < 50) ? 0.05f : -0.05f;
      world.SetDestination(ids[i], targets[i]);
      sink += world.GetRemainingDistance(ids[i]) + world.GetCorners(ids[i], corners);
      sink += world.GetPosition(ids[i]).x + world.GetVelocity(ids[i]).z;
      sink += world.IsPathPending(ids[i]) + static_cast<int>(world.GetPathStatus(ids[i]));
    }
    world.Update(0.02f);
  };
  int step = 0;
  // The first 200 frames are not counted: they give buffers time to grow to their working size and
  // the first paths and the carving time to finish.
  for (; step < 200; ++step) frame(step);

  gNews = 0;
  gDetourAllocs = 0;
  // The step counter runs on from the warm-up, so the drag pattern continues without a jump in the
  // targets.
  for (int end = step + 300; step < end; ++step) frame(step);
  EXPECT_EQ(gNews.load(), 0);
  EXPECT_EQ(gDetourAllocs.load(), 0);

  // Carving re-meshes tiles: Detour allocates the new tile data, but nothing else does.
  gNews = 0;
  // The count covers both the adding and the removal of the crate, with 20 frames after each for
  // the tiles to be rebuilt. Only gNews is checked at the end.
  NavObstacleId crate = world.AddCylinderObstacle({5, 0, 5}, 1, 1);
  for (int end = step + 20; step < end; ++step) frame(step);
  world.RemoveObstacle(crate);
  for (int end = step + 20; step < end; ++step) frame(step);
  EXPECT_EQ(gNews.load(), 0);
  EXPECT_TRUE(world.CarvingUpToDate());
  volatile float keep = sink;  // the reads must not be optimised away
  (void)keep;

  dtAllocSetCustom(nullptr, nullptr);
  Log::SetConsole(true);
}

// The fixed step through the components: transforms read and written, parameters compared, a carving
// obstacle checked, destinations dragged by game code every step.
TEST(NavAlloc, WarmFixedStepsWithComponentsAllocateNothing) {
  dtAllocSetCustom(CountedDetourAlloc, DetourFree);
  Log::SetConsole(false);
  {
    // The world lives in an inner block, so it is destroyed while the counting allocator is still
    // installed, and its Detour memory goes back through the matching free function.
    World world;
    NavSystem* nav = world.GetSystem<NavSystem>();
    ASSERT_TRUE(nav->Build(navtest::Floor().Input(), navtest::Settings()));
    auto* crate = (new GameObject("Crate"))->AddComponent<NavMeshObstacle>();
    crate->transform().set_position({0, 1, 0});
    crate->size = {2, 2, 10};
    crate->carving = true;
    GameObject* root = new GameObject("Agents");
    std::vector<NavMeshAgent*> agents;
    std::vector<Vector3> targets;
    for (int i = 0; i < 100; ++i) {
      auto* g = new GameObject("Agent");
      g->transform().SetParent(&root->transform(), false);
      g->transform().set_position({-18.f + (i % 10) * 1.5f, 0, -15.f + (i / 10) * 3});
      NavMeshAgent* a = g->AddComponent<NavMeshAgent>();
      a->stoppingDistance = (i % 4) ? 0.5f : 0.f;
      agents.push_back(a);
      targets.push_back({16.f - (i % 5), 0, 15.f - (i / 10) * 3});
    }
    std::array<Vector3, NavWorld::kMaxCorners> corners;
    float sink = 0;
    auto frame = [&](int step) {
      for (size_t i = 0; i < agents.size(); ++i) {
        NavMeshAgent& a = *agents[i];
        targets[i].z += (step % 100 < 50) ? 0.05f : -0.05f;
        a.SetDestination(targets[i]);
        sink += a.remainingDistance() + a.GetCorners(corners) + a.pathPending() + a.velocity().x;
        // Every tenth agent switches between speed 3 and 4 on each step, so changed parameters
        // reach the world during the measured frames too.
        if (i % 10 == 0) a.speed = 3.f + (step % 2);
      }
      world.Tick(0.02f);
    };
    // Kept to show later that the agents really walked; frames in which nothing moved could pass
    // the zero counts without proving anything.
    const Vector3 start = agents[0]->transform().position();
    int step = 0;
    for (; step < 200; ++step) frame(step);
    gNews = 0;
    gDetourAllocs = 0;
    for (int end = step + 200; step < end; ++step) frame(step);
    EXPECT_EQ(gNews.load(), 0);
    EXPECT_EQ(gDetourAllocs.load(), 0);
    EXPECT_GT(Vector3::Distance(agents[0]->transform().position(), start), 10.f);
    // Likewise confirms that the obstacle was carved into the mesh, so the zero counts include a
    // live carving obstacle.
    EXPECT_TRUE(crate->isCarved());
    volatile float keep = sink;
    (void)keep;
  }
  dtAllocSetCustom(nullptr, nullptr);
  Log::SetConsole(true);
}

}  // namespace
}  // namespace ih
