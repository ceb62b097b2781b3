#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/testing/AllocCounter.h"
#include "engine/physics/testing/PhysicsTestScene.h"

namespace ih {
namespace {

class PhysicsAllocTest : public PhysicsTestScene {};

TEST_F(PhysicsAllocTest, CounterSeesBothAllocators) {
  testing::AllocationScope scope;
  auto p = std::make_unique<int>(1);
  EXPECT_EQ(scope.count(), 1u);
  BodyHandle b = Body({});  // Bullet objects come from its own allocator
  EXPECT_GT(scope.count(), 2u);
  world.DestroyBody(b);
}

// A steady scene with every per-step path busy: resting stack, contacts, a sleeper in a trigger, a
// kinematic sweeping in and out of another trigger, a body carrying a trigger, frozen axes, a compound,
// rays and overlaps.
TEST_F(PhysicsAllocTest, WarmStepAllocatesNothing) {
  int zone = 0, sweepZone = 0, sensor = 0;
  Ground();
  for (int i = 0; i < 12; ++i) {
    BodyHandle b = Body({float(i % 3) * 1.1f, 0.5f + float(i / 3) * 1.01f, float(i % 2) * 0.3f});
    world.AddShape(b, ShapeDesc::Box({1, 1, 1}));
  }
  world.AddShape(Body({6, 1, 0}, BodyType::Static), Trigger(ShapeDesc::Box({3, 3, 3}), &zone));
  world.AddShape(Body({6, 0.5f, 0}), ShapeDesc::Sphere(0.5f));
  world.AddShape(Body({-6, 1, 0}, BodyType::Static), Trigger(ShapeDesc::Box({1, 2, 1}), &sweepZone));
  BodyHandle sweeper = Body({-6, 1, 3}, BodyType::Kinematic);
  world.AddShape(sweeper, ShapeDesc::Box({1, 1, 1}));
  BodyHandle carrier = Body({0, 1, 6});
  world.AddShape(carrier, ShapeDesc::Sphere(0.5f));
  world.AddShape(carrier, Trigger(ShapeDesc::Sphere(1.5f), &sensor));
  BodyHandle spinner = Body({0, 0.5f, -6});
  world.AddShape(spinner, ShapeDesc::Box({1, 1, 1}));
  world.SetConstraints(spinner, RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ);
  BodyHandle plank = Body({-3.5f, 0.25f, 0});  // a compound, under two of the rays
  world.AddShape(plank, ShapeDesc::Box({1, 0.5f, 1}, {-0.6f, 0, 0}));
  world.AddShape(plank, ShapeDesc::Box({1, 0.5f, 1}, {0.6f, 0, 0}));

  std::vector<void*> users;
  users.reserve(16);
  int events = 0;
  auto step = [&](int i) {
    float phase = float(i % 100) / 100.f * 2 * Mathf::PI;
    world.MovePosition(sweeper, {-6, 1, 3 * std::cos(phase)});
    world.AddTorque(spinner, {1, 2, 3});
    world.AddForce(carrier, {0, 0, std::sin(phase) * 30});
    for (int r = 0; r < 8; ++r) {
      ShapeHit hit;
      world.Raycast({float(r) - 4, 10, 0}, {0, -1, 0}, 20, kAllLayers, hit);
    }
    world.OverlapSphere({6, 0.5f, 0}, 1, kAllLayers, users);
    world.OverlapSphere({-3.5f, 0.5f, 0}, 1, kAllLayers, users);
    world.Step(kDt);
    events += int(world.TriggerEvents().size() + world.CollisionEvents().size());
  };
  for (int i = 0; i < 400; ++i) step(i);
  events = 0;
  testing::AllocationScope scope;
  for (int i = 400; i < 600; ++i) step(i);
  EXPECT_EQ(scope.count(), 0u);
  EXPECT_GT(events, 200);  // the event paths really ran
}

}  // namespace
}  // namespace ih
