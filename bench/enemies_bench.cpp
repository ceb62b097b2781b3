// Enemies: the frame cost of a level with 50, 100, 200 and 400 living soldiers and mechs (half each),
// the shipped templates with their bodies, animators, renderers and navigation proxies, chasing a car
// that circles the map. The same level without enemies, timed in the same process, is the baseline:
// each run reports its cost per enemy above it and its ratio to it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/LevelFrames.h"
#include "enemies/EnemyBase.h"
#include "engine/assets/Resources.h"
#include "engine/core/DataDir.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/math/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Instantiate.h"
#include "game/GameManager.h"
#include "game/Lazy.h"
#include "game/Level.h"
#include "vehicle/Health.h"
#include "vehicle/Vehicle.h"

using namespace ih;

namespace {

constexpr float kFrame = 1.f / 60.f;
constexpr int kSettleFrames = 240;  // navigation built, proxies joined, everyone under way
constexpr float kCarRadius = 35.f;
constexpr float kCarAngularSpeed = 0.25f;  // radians per second: about 9 units per second

// A level scene with `enemies` living soldiers and mechs, ready to be stepped.
class EnemyScene {
 public:
  explicit EnemyScene(int enemies) {
    Log::SetConsole(false);
    auto dir = std::filesystem::temp_directory_path() / "ironhold-enemies-bench";
    std::filesystem::create_directories(dir);
    DataDir::Set(dir.string());
    Resources::SetRoot(Resources::FindDefaultRoot());
    Random::InitState(3);
    world_ = std::make_unique<World>();

    (new GameObject("GameManager"))->AddComponent<GameManager>();
    auto* carObject = new GameObject("Car");
    carObject->set_tag("Player");
    carObject->AddComponent<Rigidbody>()->isKinematic = true;
    carObject->AddComponent<BoxCollider>()->size = {1.8f, 1.f, 3.6f};
    carObject->AddComponent<Health>()->fullEnergy = 1e9f;
    car_ = carObject->AddComponent<Vehicle>();
    Lazy::playerVehicle = car_;

    Level* model = Resources::Load<Level>("levels/Level10");
    EnemyBase* soldier = Resources::Load<EnemyBase>("templates/enemies/RifleSoldier");
    EnemyBase* mech = Resources::Load<EnemyBase>("templates/enemies/Mech");
    if (!model || !soldier || !mech) {
      ok_ = false;
      return;
    }
    level_ = Instantiate(*model);
    level_->attackWaves.clear();  // only the enemies placed here
    for (int i = 0; i < enemies; ++i) {
      float angle = float(i) * 2.399963f;
      float r = 15.f + float(i % 9) * 5.f;
      EnemyBase* e = Instantiate(i % 2 ? *mech : *soldier, {r * std::cos(angle), 0.f, r * std::sin(angle)},
                                 Quaternion::identity(), &level_->transform());
      level_->enemies.emplace_back(e);
    }
    for (int i = 0; i < kSettleFrames; ++i) Frame();
  }
  ~EnemyScene() {
    world_.reset();
    DataDir::Set("");
  }

  bool ok() const { return ok_; }
  void Frame() {
    time_ += kFrame;
    float a = time_ * kCarAngularSpeed;
    car_->transform().set_position({kCarRadius * std::cos(a), 0.5f, kCarRadius * std::sin(a)});
    world_->Tick(kFrame);
  }
  int living() const {
    int n = 0;
    for (const Ref<EnemyBase>& e : level_->enemies) n += e && e->refNavAgent ? 1 : 0;
    return n;
  }

 private:
  std::unique_ptr<World> world_;
  Vehicle* car_ = nullptr;
  Level* level_ = nullptr;
  float time_ = 0.f;
  bool ok_ = true;
};

void BM_LevelFrame(benchmark::State& state) {
  const int enemies = static_cast<int>(state.range(0));
  double baseline = enemies > 0 ? bench::LevelBaseline<EnemyScene>::Get() : 0.0;
  EnemyScene scene(enemies);
  if (!scene.ok()) {
    state.SkipWithError("the shipped level or enemy templates are missing");
    return;
  }
  double perFrame = bench::MeanFrame(state, scene);
  if (enemies == 0) bench::LevelBaseline<EnemyScene>::Set(perFrame);
  bench::ReportFrame(state, perFrame, baseline, enemies, "per_enemy_us");
  state.counters["with_proxy"] = scene.living();
}
BENCHMARK(BM_LevelFrame)->Arg(0)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
