#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/physics/PhysicsWorld.h"
#include "engine/testing/AllocCounter.h"
#include "engine/physics/testing/ComponentScene.h"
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

// Counts callbacks without storing anything.
class CallbackCounter : public Behaviour {
 public:
  void OnTriggerEnter(Collider&) override { ++count; }
  void OnTriggerStay(Collider&) override { ++count; }
  void OnTriggerExit(Collider&) override { ++count, ++exits; }
  void OnCollisionEnter(Collision& c) override { count += c.collider ? 1 : 0; }
  int count = 0, exits = 0;
};

// Drives its body every fixed step the way vehicle code does: rays, point velocity, forces at points.
class Driver : public Behaviour {
 public:
  void FixedUpdate() override {
    Rigidbody* rb = GetComponent<Rigidbody>();
    for (float x : {-0.5f, 0.5f}) {
      Vector3 wheel = transform().TransformPoint({x, -0.5f, 0});
      RaycastHit hit;
      if (Physics::Raycast(wheel, -transform().up(), hit, 0.6f)) {
        Vector3 v = rb->GetPointVelocity(wheel);
        rb->AddForceAtPosition(transform().up() * (40 * (0.6f - hit.distance)) - v * 2.f, wheel);
      }
    }
    rb->AddTorque({0, 1, 0});
    count += Physics::OverlapSphereNonAlloc(transform().position(), 3, found);
    if (turret) turret->Rotate({0, 3, 0});
  }
  Transform* turret = nullptr;
  Collider* found[8] = {};
  int count = 0;
};

class Sweeper : public Behaviour {
 public:
  void FixedUpdate() override {
    float phase = float(++steps % 100) / 100.f * 2 * Mathf::PI;
    GetComponent<Rigidbody>()->MovePosition({-6, 1, 3 * std::cos(phase)});
  }
  int steps = 0;
};

class ComponentAllocTest : public ComponentScene {};

// A steady scene with every per-step path of the components busy: a resting stack, a driven body with a
// child trigger and a turning child collider, a sleeper inside a trigger, a kinematic sweeping in and
// out of another, frozen axes, queries.
TEST_F(ComponentAllocTest, WarmFixedStepAllocatesNothing) {
  Ground();
  for (int i = 0; i < 12; ++i) {
    GameObject* crate = Object("Crate", {float(i % 3) * 1.1f, 0.5f + float(i / 3) * 1.01f, float(i % 2) * 0.3f});
    Box(crate, {1, 1, 1});
    With<Rigidbody>(crate);
  }
  GameObject* zone = Object("Zone", {6, 1, 0});
  Box(zone, {3, 3, 3}, {}, true);
  auto* zoneCount = With<CallbackCounter>(zone);
  GameObject* sleeper = Object("Sleeper", {6, 0.5f, 0});
  Ball(sleeper, 0.5f);
  With<Rigidbody>(sleeper);
  GameObject* gate = Object("Gate", {-6, 1, 0});
  Box(gate, {1, 2, 1}, {}, true);
  auto* gateCount = With<CallbackCounter>(gate);
  GameObject* sweeper = Object("Sweeper", {-6, 1, 3});
  Box(sweeper, {1, 1, 1});
  With<Rigidbody>(sweeper)->isKinematic = true;
  With<Sweeper>(sweeper);
  GameObject* car = Object("Car", {0, 1, 6});
  Box(car, {2, 0.5f, 1});
  auto* carBody = With<Rigidbody>(car);
  carBody->constraints = RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ;
  Ball(Object("Sensor", {0, 1, 6}, car), 1.5f, true);
  GameObject* turret = Object("Turret", {0, 1.5f, 6}, car);
  Box(turret, {0.3f, 0.3f, 1.2f}, {0, 0, 0.4f});
  auto* driver = With<Driver>(car);
  driver->turret = &turret->transform();
  auto* carCount = With<CallbackCounter>(car);

  Steps(400);
  int before = zoneCount->count + carCount->count, gateExits = gateCount->exits, found = driver->count;
  testing::AllocationScope scope;
  Steps(200);
  EXPECT_EQ(scope.count(), 0u);
  // The paths really ran: stays, the sweeper's comings and goings, the car's sensor, its queries.
  EXPECT_GT(zoneCount->count + carCount->count - before, 200);
  EXPECT_GE(gateCount->exits - gateExits, 3);
  EXPECT_GT(driver->count, found);
}

}  // namespace
}  // namespace ih
