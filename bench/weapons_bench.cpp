// Weapons: the frame cost of 300 bullets in flight over a shipped level with 200 living soldiers and mechs.
// Bullets are the shipped gun's, fired from 300 barrels spread over the map above the enemies' heads; a
// barrel fires again as soon as its bullet has left its range, so the count stays at 300 and the cost
// includes the launches that keep it there. The same level with the same 200 enemies and no bullets,
// timed in the same process, is the baseline: each run reports its cost per bullet and its ratio to it.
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
#include "equipment/Bullet.h"
#include "game/GameManager.h"
#include "game/Lazy.h"
#include "game/Level.h"
#include "vehicle/Health.h"
#include "vehicle/Vehicle.h"

using namespace ih;

namespace {

constexpr float kFrame = 1.f / 60.f;
constexpr int kEnemies = 200;
constexpr int kSettleFrames = 240;  // navigation built, proxies joined, everyone under way
constexpr float kCarRadius = 35.f;
constexpr float kCarAngularSpeed = 0.25f;
constexpr float kShotHeight = 8.f;  // over the tallest enemy
constexpr float kShotRange = 40.f;

class WeaponScene {
 public:
  explicit WeaponScene(int bullets) {
    Log::SetConsole(false);
    auto dir = std::filesystem::temp_directory_path() / "ironhold-weapons-bench";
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
    bullet_ = Resources::Load<Bullet>("templates/equipment/GunBullet");
    if (!model || !soldier || !mech || !bullet_) {
      ok_ = false;
      return;
    }
    level_ = Instantiate(*model);
    level_->attackWaves.clear();  // only the enemies placed here
    for (int i = 0; i < kEnemies; ++i) {
      float angle = float(i) * 2.399963f;
      float r = 15.f + float(i % 9) * 5.f;
      EnemyBase* e = Instantiate(i % 2 ? *mech : *soldier, {r * std::cos(angle), 0.f, r * std::sin(angle)},
                                 Quaternion::identity(), &level_->transform());
      level_->enemies.emplace_back(e);
    }
    for (int i = 0; i < bullets; ++i) {
      auto* barrel = new GameObject("Barrel");
      float r = Random::Range(0.f, 50.f);
      float a = Random::Range(0.f, 6.2831853f);
      barrel->transform().set_position({r * std::cos(a), kShotHeight, r * std::sin(a)});
      barrel->transform().set_rotation(Quaternion::Euler(0.f, Random::Range(0.f, 360.f), 0.f));
      barrels_.push_back(&barrel->transform());
    }
    shots_.resize(barrels_.size());
    for (int i = 0; i < kSettleFrames; ++i) Frame();
  }
  ~WeaponScene() {
    world_.reset();
    DataDir::Set("");
  }

  bool ok() const { return ok_; }
  void Frame() {
    for (size_t i = 0; i < barrels_.size(); ++i) {
      if (shots_[i]) continue;
      shots_[i] = Instantiate(*bullet_, barrels_[i]);
      shots_[i]->Init(Vector3::zero(), kShotRange, "Player");
    }
    time_ += kFrame;
    float a = time_ * kCarAngularSpeed;
    car_->transform().set_position({kCarRadius * std::cos(a), 0.5f, kCarRadius * std::sin(a)});
    world_->Tick(kFrame);
  }
  int inFlight() const {
    int n = 0;
    for (const Ref<Bullet>& b : shots_) n += b && !b->spent() ? 1 : 0;
    return n;
  }
  int living() const {
    int n = 0;
    for (const Ref<EnemyBase>& e : level_->enemies) n += e && e->state != EnemyState::Dead ? 1 : 0;
    return n;
  }

 private:
  std::unique_ptr<World> world_;
  Vehicle* car_ = nullptr;
  Level* level_ = nullptr;
  Bullet* bullet_ = nullptr;
  std::vector<Transform*> barrels_;
  std::vector<Ref<Bullet>> shots_;
  float time_ = 0.f;
  bool ok_ = true;
};

void BM_BulletsOverEnemies(benchmark::State& state) {
  const int bullets = static_cast<int>(state.range(0));
  double baseline = bullets > 0 ? bench::LevelBaseline<WeaponScene>::Get() : 0.0;
  WeaponScene scene(bullets);
  if (!scene.ok()) {
    state.SkipWithError("the shipped level, enemy or bullet templates are missing");
    return;
  }
  double perFrame = bench::MeanFrame(state, scene);
  if (bullets == 0) bench::LevelBaseline<WeaponScene>::Set(perFrame);
  bench::ReportFrame(state, perFrame, baseline, bullets, "per_bullet_us");
  state.counters["in_flight"] = scene.inFlight();
  state.counters["enemies_alive"] = scene.living();
}
BENCHMARK(BM_BulletsOverEnemies)->Arg(0)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
