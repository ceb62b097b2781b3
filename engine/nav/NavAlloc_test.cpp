// Counts every heap allocation in this test program, Detour's own included.
#include <gtest/gtest.h>
#include <recastnavigation/DetourAlloc.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/Log.h"
#include "engine/nav/NavWorld.h"
#include "engine/nav/testing/NavTestLevel.h"

namespace {
std::atomic<long> gNews{0};
std::atomic<long> gDetourAllocs{0};

void* CountedDetourAlloc(size_t size, dtAllocHint) {
  ++gDetourAllocs;
  return std::malloc(size);
}
void DetourFree(void* p) { std::free(p); }
}  // namespace

void* operator new(size_t size) {
  ++gNews;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace ih {
namespace {

TEST(NavAlloc, WarmFramesAllocateNothing) {
  dtAllocSetCustom(CountedDetourAlloc, DetourFree);
  Log::SetConsole(false);
  NavWorld world;
  ASSERT_TRUE(world.Build(navtest::Floor().Input(), navtest::Settings()));
  world.AddBoxObstacle({0, 1, 0}, {1, 1, 6}, 15);
  std::vector<NavAgentId> ids;
  std::vector<Vector3> targets;
  for (int i = 0; i < 60; ++i) {
    NavAgentParams p;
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
      targets[i].z += (step % 100 < 50) ? 0.05f : -0.05f;
      world.SetDestination(ids[i], targets[i]);
      sink += world.GetRemainingDistance(ids[i]) + world.GetCorners(ids[i], corners);
      sink += world.GetPosition(ids[i]).x + world.GetVelocity(ids[i]).z;
      sink += world.IsPathPending(ids[i]) + static_cast<int>(world.GetPathStatus(ids[i]));
    }
    world.Update(0.02f);
  };
  int step = 0;
  for (; step < 200; ++step) frame(step);

  gNews = 0;
  gDetourAllocs = 0;
  for (int end = step + 300; step < end; ++step) frame(step);
  EXPECT_EQ(gNews.load(), 0);
  EXPECT_EQ(gDetourAllocs.load(), 0);

  // Carving re-meshes tiles: Detour allocates the new tile data, but nothing else does.
  gNews = 0;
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

}  // namespace
}  // namespace ih
