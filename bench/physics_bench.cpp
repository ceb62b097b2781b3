// Physics: one fixed step of 300 boxes falling onto a ground, colliding and settling, with 32 rays per
// step, against the same scene built and stepped directly on Bullet. Both scenes run in lockstep in one
// process and restart together every few seconds of game time, so each side sees the same mix of
// impacts, resting contacts and sleep.
//   BM_Step300Boxes: through PhysicsWorld (events included).
//   BM_Tick300Bodies: scene objects with Rigidbody and BoxCollider, one World::Tick of 0.02 s (the
//   system's transform sync, the step, pose write-back and callback delivery); the rays go through
//   Physics::Raycast from a FixedUpdate. The Bullet side also reads the 300 poses out, as any game must.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

using namespace ih;

namespace {

constexpr int kBoxes = 300;
constexpr int kRays = 32;
constexpr int kEpisodeSteps = 250;  // 5 s: the drop, the pile-up and most of the settling
constexpr float kStep = 0.02f;

// Ten by ten columns, three boxes high with gaps, each box turned a little so they tumble.
Pose BoxPose(int i) {
  int column = i % 100, level = i / 100;
  float x = float(column % 10) * 1.15f - 5.f, z = float(column / 10) * 1.15f - 5.f;
  float y = 0.8f + float(level) * 1.6f + float(column % 7) * 0.05f;
  return {{x, y, z}, Quaternion::Euler(float(i % 11) * 3.f, float(i % 13) * 7.f, float(i % 5) * 4.f)};
}

Vector3 RayOrigin(int r) { return {float(r % 8) * 1.4f - 5.f, 10.f, float(r / 8) * 2.8f - 5.f}; }

struct LayerScene {
  LayerScene() {
    BodyDesc g;
    g.type = BodyType::Static;
    world.AddShape(world.CreateBody(g), ShapeDesc::Box({100, 1, 100}, {0, -0.5f, 0}));
    for (int i = 0; i < kBoxes; ++i) {
      BodyDesc d;
      d.pose = BoxPose(i);
      ShapeDesc s = ShapeDesc::Box({1, 1, 1});
      s.user = &users[size_t(i)];
      world.AddShape(world.CreateBody(d), s);
    }
  }
  void Step() {
    for (int r = 0; r < kRays; ++r) {
      ShapeHit hit;
      hits += world.Raycast(RayOrigin(r), {0, -1, 0}, 20.f, kAllLayers, hit);
    }
    world.Step(kStep);
    // What the glue would do: walk this step's events.
    for (const CollisionEvent& e : world.CollisionEvents()) impacts += e.relativeVelocity.sqrMagnitude() > 0.f;
  }
  PhysicsWorld world;
  std::vector<int> users = std::vector<int>(kBoxes);
  long hits = 0, impacts = 0;
};

struct BulletScene {
  BulletScene() : groundShape(btVector3(50, 0.5f, 50)), boxShape(btVector3(0.5f, 0.5f, 0.5f)) {
    world.setGravity(btVector3(0, -9.81f, 0));
    Add(groundShape, 0, btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    // Same damping and sleep settings PhysicsWorld uses for a default body.
    btScalar angularDamping = 1 - std::pow(1 / (1 + 0.05f * kStep), 1 / kStep);
    for (int i = 0; i < kBoxes; ++i) {
      Pose p = BoxPose(i);
      btTransform t(btQuaternion(p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w),
                    btVector3(p.position.x, p.position.y, p.position.z));
      btRigidBody& b = Add(boxShape, 1, t);
      b.setDamping(0, angularDamping);
      b.setSleepingThresholds(0.1f, 0.1f);
    }
  }
  ~BulletScene() {
    for (auto& b : bodies) world.removeRigidBody(b.get());
  }
  btRigidBody& Add(btCollisionShape& shape, btScalar mass, const btTransform& t) {
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape.calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &shape, inertia);
    info.m_startWorldTransform = t;
    bodies.push_back(std::make_unique<btRigidBody>(info));
    world.addRigidBody(bodies.back().get());
    return *bodies.back();
  }
  void Step() {
    for (int r = 0; r < kRays; ++r) {
      Vector3 o = RayOrigin(r);
      btVector3 from(o.x, o.y, o.z), to(o.x, o.y - 20.f, o.z);
      btCollisionWorld::ClosestRayResultCallback cb(from, to);
      world.rayTest(from, to, cb);
      hits += cb.hasHit();
    }
    world.stepSimulation(kStep, 0, kStep);
  }
  void ReadPoses() {
    poses.resize(bodies.size());
    for (size_t i = 0; i < bodies.size(); ++i) poses[i] = bodies[i]->getWorldTransform();
  }
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btBoxShape groundShape, boxShape;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<btTransform> poses;
  long hits = 0;
};

class RayCaster : public Behaviour {
 public:
  void FixedUpdate() override {
    for (int r = 0; r < kRays; ++r) hits += Physics::Raycast(RayOrigin(r), {0, -1, 0}, 20.f);
  }
  long hits = 0;
};

// The boxes as scene objects in their own world.
struct ObjectScene {
  ObjectScene() {
    auto* ground = new GameObject("Ground");
    ground->transform().set_position({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->size = {100, 1, 100};
    rays = ground->AddComponent<RayCaster>();
    for (int i = 0; i < kBoxes; ++i) {
      auto* box = new GameObject("Box");
      Pose p = BoxPose(i);
      box->transform().SetPositionAndRotation(p.position, p.rotation);
      box->AddComponent<BoxCollider>();
      box->AddComponent<Rigidbody>();
    }
    world.Tick(0);  // Start pass, so the timed ticks hold only the step
  }
  void Step() { world.Tick(kStep); }
  World world;
  RayCaster* rays = nullptr;
};

void BM_Step300Boxes(benchmark::State& state) {
  Log::SetConsole(false);
  using Clock = std::chrono::steady_clock;
  auto layer = std::make_unique<LayerScene>();
  auto raw = std::make_unique<BulletScene>();
  double layerTime = 0, rawTime = 0;
  long steps = 0, layerHits = 0, rawHits = 0, impacts = 0;
  int episodeStep = 0;
  for (auto _ : state) {
    if (episodeStep == kEpisodeSteps) {
      layerHits += layer->hits, rawHits += raw->hits, impacts += layer->impacts;
      layer.reset();
      raw.reset();
      layer = std::make_unique<LayerScene>();
      raw = std::make_unique<BulletScene>();
      episodeStep = 0;
    }
    // Alternate which side goes first so neither always inherits the other's cache.
    double a = 0, b = 0;
    for (int side = 0; side < 2; ++side) {
      bool layerTurn = (side == 0) == (steps % 2 == 0);
      auto t0 = Clock::now();
      if (layerTurn) layer->Step();
      else raw->Step();
      double dt = std::chrono::duration<double>(Clock::now() - t0).count();
      (layerTurn ? a : b) = dt;
    }
    layerTime += a;
    rawTime += b;
    ++steps;
    ++episodeStep;
    state.SetIterationTime(a);
  }
  layerHits += layer->hits, rawHits += raw->hits, impacts += layer->impacts;
  state.counters["physicsworld_step_us"] = layerTime / double(steps) * 1e6;
  state.counters["bullet_step_us"] = rawTime / double(steps) * 1e6;
  state.counters["ratio"] = layerTime / rawTime;
  state.counters["ray_hits_per_step"] = double(layerHits) / double(steps);
  state.counters["bullet_ray_hits_per_step"] = double(rawHits) / double(steps);
  state.counters["impacts_per_step"] = double(impacts) / double(steps);
}
// Whole episodes only, so both averages cover the same phases.
BENCHMARK(BM_Step300Boxes)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(kEpisodeSteps * 8);

void BM_Tick300Bodies(benchmark::State& state) {
  Log::SetConsole(false);
  using Clock = std::chrono::steady_clock;
  auto layer = std::make_unique<ObjectScene>();
  auto raw = std::make_unique<BulletScene>();
  double layerTime = 0, rawTime = 0;
  long steps = 0, layerHits = 0, rawHits = 0;
  int episodeStep = 0;
  for (auto _ : state) {
    if (episodeStep == kEpisodeSteps) {
      layerHits += layer->rays->hits, rawHits += raw->hits;
      layer.reset();
      raw.reset();
      layer = std::make_unique<ObjectScene>();
      raw = std::make_unique<BulletScene>();
      episodeStep = 0;
    }
    double a = 0, b = 0;
    for (int side = 0; side < 2; ++side) {
      bool layerTurn = (side == 0) == (steps % 2 == 0);
      auto t0 = Clock::now();
      if (layerTurn) {
        layer->Step();
      } else {
        raw->Step();
        raw->ReadPoses();
      }
      double dt = std::chrono::duration<double>(Clock::now() - t0).count();
      (layerTurn ? a : b) = dt;
    }
    layerTime += a;
    rawTime += b;
    ++steps;
    ++episodeStep;
    state.SetIterationTime(a);
  }
  layerHits += layer->rays->hits, rawHits += raw->hits;
  state.counters["components_tick_us"] = layerTime / double(steps) * 1e6;
  state.counters["bullet_step_us"] = rawTime / double(steps) * 1e6;
  state.counters["ratio"] = layerTime / rawTime;
  state.counters["ray_hits_per_step"] = double(layerHits) / double(steps);
  state.counters["bullet_ray_hits_per_step"] = double(rawHits) / double(steps);
}
BENCHMARK(BM_Tick300Bodies)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(kEpisodeSteps * 8);

}  // namespace

BENCHMARK_MAIN();
