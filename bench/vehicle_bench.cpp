// Vehicles: one fixed step of 50 shipped buggies driving circles on flat ground, each with its four
// ray-cast wheels, against the same 50 bodies resting with no wheel work (their Vehicle components
// switched off, the bodies kept awake). Both scenes are built and stepped one after the other in one
// process.
//   vehicles_tick_us / bodies_tick_us / ratio: a whole World::Tick of 0.02 s of each scene.
//   vehicle_step_us: the 50 vehicles' own physics step (steering, gear, four rays, spring, grip and drive
//   forces, turbo), timed between two behaviours that run just before and just after them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/core/DataDir.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "game/VehicleItemDefinition.h"
#include "vehicle/JoystickBase.h"
#include "vehicle/Vehicle.h"
#include "vehicle/VehicleWheel.h"

using namespace ih;

namespace {

constexpr int kVehicles = 50;
constexpr float kStep = 0.02f;
constexpr int kWarmSteps = 150;
constexpr int kTimedSteps = 500;
using Clock = std::chrono::steady_clock;

// Brackets the vehicles' FixedUpdate: behaviours run in creation order.
class StepClock : public Behaviour {
 public:
  void FixedUpdate() override {
    if (start) {
      *mark = Clock::now();
    } else {
      *total += std::chrono::duration<double>(Clock::now() - *mark).count();
    }
  }
  bool start = true;
  Clock::time_point* mark = nullptr;
  double* total = nullptr;
};

// Steers its car round a circle, a little differently for each car.
class CircleStick : public JoystickBase {
 public:
  void FixedUpdate() override {
    heading += rate * Time::fixedDeltaTime();
    float a = (90.f - heading) * Mathf::Deg2Rad;
    set_Direction({std::cos(a), std::sin(a)});
    turbo = std::fmod(Time::time() + phase, 6.f) < 1.f ? 1.f : 0.f;
  }
  float heading = 0.f, rate = 40.f, phase = 0.f;
};

class KeepAwake : public Behaviour {
 public:
  void FixedUpdate() override {
    if (auto* rb = GetComponent<Rigidbody>()) rb->WakeUp();
  }
};

struct Fleet {
  std::unique_ptr<World> world;
  std::vector<Vehicle*> cars;
  Clock::time_point mark;
  double vehicleTime = 0;

  explicit Fleet(bool wheels) {
    world = std::make_unique<World>();
    Physics::set_gravity({0, -9.81f, 0});
    auto* before = (new GameObject("StepStart"))->AddComponent<StepClock>();
    before->mark = &mark;
    auto* ground = new GameObject("Ground");
    ground->set_tag("Ground");
    ground->transform().set_position({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->size = {400, 1, 400};
    auto* body = Resources::Load<VehicleBodyDefinition>("items/bodies/Buggy");
    for (int i = 0; i < kVehicles; ++i) {
      GameObject* made = body->Generate(nullptr);
      made->set_name("Buggy");
      made->transform().set_position({float(i % 10) * 38.f - 171.f, 0.f, float(i / 10) * 38.f - 76.f});
      auto* car = made->GetComponent<Vehicle>();
      car->definition = body;
      if (wheels) {
        auto* stick = made->AddComponent<CircleStick>();
        stick->heading = float(i) * 37.f;
        stick->rate = 60.f + float(i % 7) * 5.f;  // circles of 10 to 15 m, clear of the neighbours
        stick->phase = float(i) * 0.3f;
        car->joystick = stick;
      } else {
        car->set_enabled(false);
        made->AddComponent<KeepAwake>();
      }
      cars.push_back(car);
    }
    auto* after = (new GameObject("StepEnd"))->AddComponent<StepClock>();
    after->start = false;
    after->mark = &mark;
    after->total = &vehicleTime;
    world->Tick(kStep);
    for (Vehicle* car : cars)
      if (wheels) car->set_VehicleBreak(false);
    for (int i = 0; i < kWarmSteps; ++i) world->Tick(kStep);
    vehicleTime = 0;
  }
  double Tick() {
    auto t0 = Clock::now();
    world->Tick(kStep);
    return std::chrono::duration<double>(Clock::now() - t0).count();
  }
  int Grounded() const {
    int n = 0;
    for (Vehicle* car : cars) n += car->isGrounded;
    return n;
  }
  int Upright() const {
    int n = 0;
    for (Vehicle* car : cars) n += Vector3::Angle(car->transform().up(), Vector3::up()) < 20.f;
    return n;
  }
};

void BM_Fleet50(benchmark::State& state) {
  Log::SetConsole(false);
  std::filesystem::path data = std::filesystem::temp_directory_path() / "ironhold-vehicle-bench";
  std::filesystem::remove_all(data);
  DataDir::Set(data.string());
  Prefs::Open(data.string());
  Resources::SetRoot(Resources::FindDefaultRoot());

  double vehiclesTime = 0, bodiesTime = 0, ownStep = 0;
  int steps = 0, grounded = 0, upright = 0;
  float speed = 0;
  for (auto _ : state) {
    double driving = 0, resting = 0;
    {
      Fleet fleet(true);
      for (int i = 0; i < kTimedSteps; ++i) driving += fleet.Tick();
      ownStep += fleet.vehicleTime;
      grounded = fleet.Grounded();
      upright = fleet.Upright();
      speed = 0;
      for (Vehicle* car : fleet.cars) speed += car->rBody->velocity().magnitude() / kVehicles;
    }
    {
      Fleet fleet(false);
      for (int i = 0; i < kTimedSteps; ++i) resting += fleet.Tick();
    }
    vehiclesTime += driving;
    bodiesTime += resting;
    steps += kTimedSteps;
    state.SetIterationTime(driving / kTimedSteps);
  }
  state.counters["vehicles"] = kVehicles;
  state.counters["vehicles_tick_us"] = vehiclesTime / steps * 1e6;
  state.counters["bodies_tick_us"] = bodiesTime / steps * 1e6;
  state.counters["ratio"] = vehiclesTime / bodiesTime;
  state.counters["vehicle_step_us"] = ownStep / steps * 1e6;
  state.counters["per_vehicle_step_us"] = ownStep / steps * 1e6 / kVehicles;
  state.counters["grounded"] = grounded;
  state.counters["upright"] = upright;
  state.counters["mean_speed"] = speed;
  Prefs::Close();
  DataDir::Set("");
  std::filesystem::remove_all(data);
}
BENCHMARK(BM_Fleet50)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
