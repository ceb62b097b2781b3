// Navigation: mesh build time for a 200 x 200 level, and the cost of a crowd frame through NavWorld, and of
// a fixed step through the agent components and the navigation system, each against the same frame done
// directly on a Detour crowd over the same mesh; then a whole fixed step of 300 falling rigid bodies and
// 300 agents through World::Tick against Bullet and DetourCrowd driven directly.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavSystem.h"
#include "engine/nav/NavWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "bench/RawCrowd.h"

using namespace ih;

namespace {

// Measures the engine's navigation against Detour, and in the last benchmark Bullet as well, by
// giving both sides the same moving targets and the same fixed step. The engine side builds the
// mesh and places the agents first; the raw crowd then walks that same mesh from the positions the
// engine reports, so it must be created after the engine's world and dropped before it. In these
// comparisons the reported iteration time is the engine side alone, while the raw side's cost and
// the ratio appear as counters.
constexpr int kAgents = 300;
constexpr int kTargets = 10;
constexpr float kStep = 0.02f;

struct Level {
  std::vector<Vector3> vertices;
  std::vector<int> indices;
  std::vector<NavBox> boxes;
  // Packs the same three lists on each call, so one const Level can feed repeated builds.
  NavBuildInput Input() const {
    NavBuildInput in;
    in.vertices = vertices;
    in.indices = indices;
    in.obstacleBoxes = boxes;
    return in;
  }
};

// A 200 x 200 floor, 10 x 10 quads, with a 6 x 6 grid of turned crates and walls.
Level MakeLevel() {
  Level l;
  const int n = 10;
  // Cells are 20 wide, so the 11 x 11 vertices run row by row from (-100, -100) to (100, 100).
  const float size = 200.f, cell = size / n;
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x) l.vertices.push_back({-100.f + x * cell, 0.f, -100.f + z * cell});
  for (int z = 0; z < n; ++z) {
    for (int x = 0; x < n; ++x) {
      const int i = z * (n + 1) + x;
      // Two triangles per quad, both wound so that their normals point up. For the first quad they
      // are 0, 11, 12 and 0, 12, 1, since the next row starts 11 vertices later.
      l.indices.insert(l.indices.end(), {i, i + n + 1, i + n + 2, i, i + n + 2, i + 1});
    }
  }
  for (int z = 0; z < 6; ++z) {
    for (int x = 0; x < 6; ++x) {
      const int k = z * 6 + x;
      // A row has six boxes, so k % 3 equals x % 3 and the long walls fill columns 0 and 3, at x =
      // -75 and x = 15: 12 walls and 24 crates. The centre height equals the half height, which
      // stands each box on the floor.
      const Vector3 half = (k % 3 == 0) ? Vector3(1, 1.5f, 8) : Vector3(2.5f, 1.5f, 2.5f);
      l.boxes.push_back({{-75.f + x * 30, 1.5f, -75.f + z * 30}, half, static_cast<float>((k * 37) % 180)});
    }
  }
  return l;
}

// Depends only on the target number and the time, so both sides can ask for it separately and get
// the same point. The paths swing within 85 of the centre, and with the largest slot offset of 6 a
// destination still lies inside the floor's edge at 100.
Vector3 TargetAt(int t, float time) {
  const float a = 0.3f + 0.05f * t, b = 0.23f + 0.04f * t;
  return {85.f * std::sin(a * time + t), 0.f, 85.f * std::cos(b * time + 2.f * t)};
}
// Each agent chases its target from its own side of a ring, as a squad would.
Vector3 Slot(int i) {
  // Consecutive agents are about 137.5 degrees apart and the radius cycles through 2 to 6, so
  // agents with neighbouring numbers do not crowd one side of the target.
  const float angle = i * 2.399963f;
  return {std::cos(angle) * (2.f + (i % 5)), 0.f, std::sin(angle) * (2.f + (i % 5))};
}

NavAgentParams AgentParams() {
  NavAgentParams p;
  p.radius = 0.5f;
  p.speed = 3.5f;
  p.acceleration = 8.f;
  p.separation = 1.f;
  return p;
}

void BM_NavBuild200(benchmark::State& state) {
  Log::SetConsole(false);
  const Level level = MakeLevel();
  NavWorld world;
  for (auto _ : state) {
    // The same NavWorld is rebuilt each time, and packing the input is part of the timed work.
    if (!world.Build(level.Input())) state.SkipWithError("build failed");
  }
  // In Detour this is the number of tiles the mesh has room for, an upper bound on those in use.
  state.counters["tiles"] = static_cast<double>(world.detourMesh()->getMaxTiles());
}
BENCHMARK(BM_NavBuild200)->Unit(benchmark::kMillisecond);

// One crate-sized carve and its removal, each re-meshing the tiles it touches.
void BM_CarveAndUncarve(benchmark::State& state) {
  Log::SetConsole(false);
  const Level level = MakeLevel();
  NavWorld world;
  if (!world.Build(level.Input())) {
    state.SkipWithError("build failed");
    return;
  }
  int i = 0, updates = 0;
  for (auto _ : state) {
    // Both coordinates stay between -60 and 59. Since 13 and 29 share no factor with 120, the spot
    // changes on each cycle and repeats only after 120 of them: i = 0 gives (-60, -60), i = 5
    // gives (5, -35).
    const Vector3 at(-60.f + (i * 13) % 120, 0.f, -60.f + (i * 29) % 120);
    ++i;
    NavObstacleId id = world.AddBoxObstacle(at + Vector3(0, 1, 0), {1, 1, 2.2f}, static_cast<float>(i * 17));
    // Carving may take several updates, so the world is stepped until it reports none left. The
    // removal below is drained the same way; otherwise the next cycle would start with the
    // previous one's work still pending.
    for (; !world.CarvingUpToDate(); ++updates) world.Update(kStep);
    world.RemoveObstacle(id);
    for (; !world.CarvingUpToDate(); ++updates) world.Update(kStep);
  }
  // Counts the updates of both drains, the carve and the removal, per cycle.
  state.counters["updates_per_cycle"] = static_cast<double>(updates) / i;
}
BENCHMARK(BM_CarveAndUncarve)->Unit(benchmark::kMicrosecond);

void BM_CrowdFrame300(benchmark::State& state) {
  Log::SetConsole(false);
  const Level level = MakeLevel();
  NavWorld world;
  if (!world.Build(level.Input())) {
    state.SkipWithError("build failed");
    return;
  }
  std::vector<NavAgentId> ids;
  std::vector<Vector3> starts;
  // Candidates lie 25 to a row, 7.9 apart, with rows 10.27 apart. The first 19 rows, 475 spots,
  // lie on the floor, so there are spares for those the mesh refuses; the limit of 1200 tries ends
  // the loop if too few are accepted.
  for (int k = 0; static_cast<int>(ids.size()) < kAgents && k < 4 * kAgents; ++k) {
    const Vector3 p(-95.f + (k % 25) * 7.9f, 0.f, -95.f + (k / 25) * 7.9f * 1.3f);
    if (NavAgentId id = world.AddAgent(p, AgentParams())) {
      ids.push_back(id);
      // Takes the position the world reports, not the requested p, so that the raw agent starts
      // where this one really stands.
      starts.push_back(world.GetPosition(id));
    }
  }
  // Declared after the world whose mesh it walks, so it is destroyed first.
  bench::RawCrowd raw(world.detourMesh(), starts, AgentParams());
  const int n = static_cast<int>(ids.size());

  using Clock = std::chrono::steady_clock;
  double navFrame = 0, navUpdate = 0, rawFrame = 0, rawUpdate = 0;
  int frames = 0;
  float time = 0.f;
  // Runs one step on both sides and returns the NavWorld side's seconds. The targets are worked
  // out before the first clock reading, and t2 both ends one side's span and starts the other's.
  auto frame = [&](bool timed) {
    Vector3 targets[kTargets];
    for (int t = 0; t < kTargets; ++t) targets[t] = TargetAt(t, time);
    time += kStep;

    const auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) world.SetDestination(ids[i], targets[i % kTargets] + Slot(i));
    const auto t1 = Clock::now();
    world.Update(kStep);
    const auto t2 = Clock::now();
    for (int i = 0; i < n; ++i) raw.SetDestination(i, targets[i % kTargets] + Slot(i));
    const auto t3 = Clock::now();
    raw.Update(kStep);
    const auto t4 = Clock::now();
    // Warm-up frames leave here, before the sums and the frame count, so those cover only the
    // timed frames.
    if (!timed) return std::chrono::duration<double>(t2 - t0).count();
    navFrame += std::chrono::duration<double>(t2 - t0).count();
    navUpdate += std::chrono::duration<double>(t2 - t1).count();
    rawFrame += std::chrono::duration<double>(t4 - t2).count();
    rawUpdate += std::chrono::duration<double>(t4 - t3).count();
    ++frames;
    return std::chrono::duration<double>(t2 - t0).count();
  };
  // 250 steps of 0.02 s are 5 s of game time.
  for (int i = 0; i < 250; ++i) frame(false);  // paths found, squads formed

  for (auto _ : state) state.SetIterationTime(frame(true));

  int moving = 0, pending = 0;
  for (NavAgentId id : ids) {
    // Sampled once after the last frame, as a check that the measured crowd was walking: the
    // agents' speed setting is 3.5, so 0.5 separates walkers from those standing or nearly so.
    moving += world.GetVelocity(id).magnitude() > 0.5f;
    pending += world.IsPathPending(id);
  }
  state.counters["agents"] = n;
  state.counters["moving"] = moving;
  state.counters["pending"] = pending;
  state.counters["navworld_frame_us"] = navFrame / frames * 1e6;
  state.counters["dtcrowd_frame_us"] = rawFrame / frames * 1e6;
  // Both sums cover the same frames, so they divide directly; above 1 means NavWorld took longer
  // than the bare crowd.
  state.counters["frame_ratio"] = navFrame / rawFrame;
  state.counters["navworld_update_us"] = navUpdate / frames * 1e6;
  state.counters["dtcrowd_update_us"] = rawUpdate / frames * 1e6;
  state.counters["update_ratio"] = navUpdate / rawUpdate;
}
BENCHMARK(BM_CrowdFrame300)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(3.0);

// A fixed step of the game: enemies hand their agents a destination in FixedUpdate, then World::Tick runs
// the navigation system (hand-moved transforms, parameters, carving, the crowd, transforms written back).
// The raw side is the same destinations and crowd update on Detour alone; agents have no separation,
// as the components use none.
void BM_ComponentStep300(benchmark::State& state) {
  Log::SetConsole(false);
  const Level level = MakeLevel();
  World world;
  NavSystem* nav = world.GetSystem<NavSystem>();
  if (!nav || !nav->Build(level.Input(), NavBuildSettings{})) {
    state.SkipWithError("build failed");
    return;
  }
  NavAgentParams params = AgentParams();
  // Goes to the raw crowd only; the components receive just speed, acceleration and radius below.
  params.separation = 0.f;
  std::vector<NavMeshAgent*> agents;
  std::vector<Vector3> starts;
  GameObject* root = new GameObject("Agents");
  for (int k = 0; static_cast<int>(agents.size()) < kAgents && k < 4 * kAgents; ++k) {
    auto* g = new GameObject("Agent");
    g->transform().SetParent(&root->transform(), false);
    g->transform().set_position({-95.f + (k % 25) * 7.9f, 0.f, -95.f + (k / 25) * 7.9f * 1.3f});
    NavMeshAgent* a = g->AddComponent<NavMeshAgent>();
    a->speed = params.speed;
    a->acceleration = params.acceleration;
    a->radius = params.radius;
    // An object whose agent found no mesh is destroyed at once, so it neither takes a place among
    // the 300 nor adds to the cost of the ticks.
    if (!a->isOnNavMesh()) {
      DestroyImmediate(g);
      continue;
    }
    agents.push_back(a);
    starts.push_back(a->nextPosition());
  }
  bench::RawCrowd raw(nav->navWorld().detourMesh(), starts, params);
  const int n = static_cast<int>(agents.size());

  using Clock = std::chrono::steady_clock;
  double compStep = 0, rawStep = 0;
  int steps = 0;
  float time = 0.f;
  // One step on both sides. The component side's span holds the SetDestination calls and the whole
  // world tick; the raw side's holds its own calls and the crowd update.
  auto step = [&](bool timed) {
    Vector3 targets[kTargets];
    for (int t = 0; t < kTargets; ++t) targets[t] = TargetAt(t, time);
    time += kStep;
    const auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) agents[static_cast<size_t>(i)]->SetDestination(targets[i % kTargets] + Slot(i));
    world.Tick(kStep);
    const auto t1 = Clock::now();
    for (int i = 0; i < n; ++i) raw.SetDestination(i, targets[i % kTargets] + Slot(i));
    raw.Update(kStep);
    const auto t2 = Clock::now();
    const double c = std::chrono::duration<double>(t1 - t0).count();
    if (timed) {
      compStep += c;
      rawStep += std::chrono::duration<double>(t2 - t1).count();
      ++steps;
    }
    return c;
  };
  for (int i = 0; i < 250; ++i) step(false);

  for (auto _ : state) state.SetIterationTime(step(true));

  int moving = 0;
  float apart = 0.f;  // both sides do the same work: their agents end up in similar places
  for (int i = 0; i < n; ++i) {
    moving += agents[static_cast<size_t>(i)]->velocity().magnitude() > 0.5f;
    // agents and starts were filled together, so index i is the same agent on both sides.
    const float* p = raw.Agent(i).npos;
    apart += Vector3::Distance(agents[static_cast<size_t>(i)]->transform().position(), {p[0], p[1], p[2]});
  }
  state.counters["agents"] = n;
  state.counters["moving"] = moving;
  state.counters["mean_divergence"] = apart / n;
  state.counters["components_step_us"] = compStep / steps * 1e6;
  state.counters["dtcrowd_step_us"] = rawStep / steps * 1e6;
  state.counters["step_ratio"] = compStep / rawStep;
}
BENCHMARK(BM_ComponentStep300)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(3.0);

// ---- physics and navigation together -----------------------------------------------------------------

constexpr int kBodies = 300;
constexpr int kEpisodeSteps = 250;  // 5 s: boxes drop, pile up and settle; then both sides start over

// Ten by ten columns, three boxes high, each turned a little so they tumble.
void BoxPose(int i, Vector3& position, Quaternion& rotation) {
  // For example i = 237 is column 37 on level 2: x = 7 * 1.15 - 5 = 3.05, z = 3 * 1.15 - 5 = -1.55
  // and y = 0.8 + 3.2 + 0.1 = 4.1.
  const int column = i % 100, level = i / 100;
  position = {float(column % 10) * 1.15f - 5.f, 0.8f + float(level) * 1.6f + float(column % 7) * 0.05f,
              float(column / 10) * 1.15f - 5.f};
  rotation = Quaternion::Euler(float(i % 11) * 3.f, float(i % 13) * 7.f, float(i % 5) * 4.f);
}

Vector3 AgentStart(int k) { return {-95.f + (k % 25) * 7.9f, 0.f, -95.f + (k / 25) * 7.9f * 1.3f}; }

// Bullet configured as PhysicsWorld configures a default body.
struct RawBullet {
  // Bullet takes half extents, so these are the 100 x 1 x 100 ground and unit boxes of
  // EngineScene. Lowered by 0.5, the ground has its top at y = 0.
  RawBullet() : groundShape(btVector3(50, 0.5f, 50)), boxShape(btVector3(0.5f, 0.5f, 0.5f)) {
    world.setGravity(btVector3(0, -9.81f, 0));
    Add(groundShape, 0, btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    // Bullet scales angular velocity by (1 - damping) ^ step, so this value is chosen to make that
    // factor 1 / (1 + 0.05 * step). At 0.02 s the factor is 1 / 1.001 per step and the damping
    // comes to about 0.049.
    const btScalar angularDamping = 1 - std::pow(1 / (1 + 0.05f * kStep), 1 / kStep);
    for (int i = 0; i < kBodies; ++i) {
      Vector3 p;
      Quaternion q;
      BoxPose(i, p, q);
      btRigidBody& b = Add(boxShape, 1, btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z)));
      b.setDamping(0, angularDamping);
      b.setSleepingThresholds(0.1f, 0.1f);
    }
    poses.resize(bodies.size());
  }
  ~RawBullet() {
    // Members are destroyed in reverse order, the bodies before the world, so the world has to let
    // go of them here first.
    for (auto& b : bodies) world.removeRigidBody(b.get());
  }
  btRigidBody& Add(btCollisionShape& shape, btScalar mass, const btTransform& t) {
    btVector3 inertia(0, 0, 0);
    // Zero mass makes a static body in Bullet, which needs no inertia; the ground is added that
    // way.
    if (mass > 0) shape.calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &shape, inertia);
    info.m_startWorldTransform = t;
    bodies.push_back(std::make_unique<btRigidBody>(info));
    world.addRigidBody(bodies.back().get());
    // The reference stays valid as the vector grows, because each body has its own heap
    // allocation.
    return *bodies.back();
  }
  void Step() {
    // With zero substeps Bullet advances by exactly the time given, in one step, with no leftover
    // carried over or interpolated.
    world.stepSimulation(kStep, 0, kStep);
    for (size_t i = 0; i < bodies.size(); ++i) poses[i] = bodies[i]->getWorldTransform();  // as any game must
  }
  // Declaration order matters from here to the world: the dispatcher is built on the config, and
  // the world on all four objects above it.
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btBoxShape groundShape, boxShape;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<btTransform> poses;
};

// What an enemy does every physics step: hand its agent where to go.
class Chaser : public Behaviour {
 public:
  // agent is used without a check, so it must be set before the first fixed step; EngineScene does
  // so right after adding the component.
  void FixedUpdate() override { agent->SetDestination(TargetAt(index % kTargets, Time::fixedTime()) + Slot(index)); }
  NavMeshAgent* agent = nullptr;
  int index = 0;
};

struct EngineScene {
  explicit EngineScene(const Level& level) {
    NavSystem* nav = world.GetSystem<NavSystem>();
    built = nav && nav->Build(level.Input(), NavBuildSettings{});
    auto* ground = new GameObject("Ground");
    ground->transform().set_position({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->size = {100, 1, 100};
    for (int i = 0; i < kBodies; ++i) {
      auto* box = new GameObject("Box");
      Vector3 p;
      Quaternion q;
      BoxPose(i, p, q);
      box->transform().SetPositionAndRotation(p, q);
      box->AddComponent<BoxCollider>();
      box->AddComponent<Rigidbody>();
    }
    // Without a mesh no agents are made, and the caller reads built to give up.
    for (int k = 0; built && static_cast<int>(agents.size()) < kAgents && k < 4 * kAgents; ++k) {
      auto* g = new GameObject("Agent");
      g->transform().set_position(AgentStart(k));
      NavMeshAgent* a = g->AddComponent<NavMeshAgent>();
      a->radius = 0.5f;
      if (!a->isOnNavMesh()) {
        DestroyImmediate(g);
        continue;
      }
      Chaser* c = g->AddComponent<Chaser>();
      c->agent = a;
      // Numbered by accepted agents, not by k, so a refused spot leaves no gap and the number
      // matches the raw crowd's index.
      c->index = static_cast<int>(agents.size());
      agents.push_back(a);
      starts.push_back(a->nextPosition());
    }
    world.Tick(0);  // Start pass, so the timed ticks hold only the step
  }
  World world;
  bool built = false;
  std::vector<NavMeshAgent*> agents;
  std::vector<Vector3> starts;
};

struct RawScene {
  RawScene(const dtNavMesh* mesh, const std::vector<Vector3>& starts, const NavAgentParams& params)
      : crowd(mesh, starts, params), agents(static_cast<int>(starts.size())) {}
  void Step() {
    // Time advances before it is used, so the first step aims at the targets for 0.02 s.
    time += kStep;
    for (int i = 0; i < agents; ++i) crowd.SetDestination(i, TargetAt(i % kTargets, time) + Slot(i));
    bullet.Step();
    crowd.Update(kStep);
  }
  RawBullet bullet;
  bench::RawCrowd crowd;
  int agents;
  float time = 0.f;
};

void BM_PhysicsAndNavTick300(benchmark::State& state) {
  Log::SetConsole(false);
  using Clock = std::chrono::steady_clock;
  const Level level = MakeLevel();
  NavAgentParams params = AgentParams();
  params.separation = 0.f;
  std::unique_ptr<EngineScene> engine;
  std::unique_ptr<RawScene> raw;
  auto restart = [&] {
    raw.reset();  // its crowd walks the engine world's mesh
    engine.reset();
    engine = std::make_unique<EngineScene>(level);
    raw = std::make_unique<RawScene>(engine->world.GetSystem<NavSystem>()->navWorld().detourMesh(), engine->starts,
                                     params);
  };
  restart();
  if (!engine->built) {
    state.SkipWithError("build failed");
    return;
  }
  double engineTime = 0, rawTime = 0;
  long steps = 0;
  int episodeStep = 0;
  for (auto _ : state) {
    // Tested before stepping, not after, so the last episode's scene is still there, fully played,
    // for the counts after the loop.
    if (episodeStep == kEpisodeSteps) {
      state.PauseTiming();
      restart();
      state.ResumeTiming();
      episodeStep = 0;
    }
    // Alternate which side goes first so neither always inherits the other's cache.
    double a = 0, b = 0;
    for (int side = 0; side < 2; ++side) {
      // On even steps the engine goes first, on odd steps the raw scene; either way a receives the
      // engine's time and b the raw scene's.
      const bool engineTurn = (side == 0) == (steps % 2 == 0);
      const auto t0 = Clock::now();
      if (engineTurn)
        engine->world.Tick(kStep);
      else
        raw->Step();
      (engineTurn ? a : b) = std::chrono::duration<double>(Clock::now() - t0).count();
    }
    engineTime += a;
    rawTime += b;
    ++steps;
    ++episodeStep;
    state.SetIterationTime(a);
  }
  int moving = 0;
  for (NavMeshAgent* a : engine->agents) moving += a->velocity().magnitude() > 0.5f;
  state.counters["agents"] = static_cast<double>(engine->agents.size());
  state.counters["moving"] = moving;
  state.counters["engine_tick_us"] = engineTime / double(steps) * 1e6;
  state.counters["bullet_dtcrowd_step_us"] = rawTime / double(steps) * 1e6;
  state.counters["ratio"] = engineTime / rawTime;
  // Explicit for the same reason as in restart: the crowd goes before the world that owns its
  // mesh.
  raw.reset();
}
// Whole episodes only, so both averages cover the same phases.
BENCHMARK(BM_PhysicsAndNavTick300)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(kEpisodeSteps * 8);

}  // namespace

BENCHMARK_MAIN();
