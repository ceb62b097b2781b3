// Once warm, the enemies' physics steps, their targeting and the level's frame allocate nothing: every
// living enemy runs them every step. The physics engine's own pools are its business, so the world's
// ticks run outside the counted calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "enemies/Collectable.h"
#include "enemies/CollectableSpawner.h"
#include "enemies/EnemyCharacter.h"
#include "enemies/EnemyMech.h"
#include "enemies/VehicleAI.h"
#include "enemies/VehicleKamikazeAI.h"
#include "enemies/testing/EnemyScene.h"
#include "enemies/testing/EnemyTest.h"
#include "engine/testing/AllocCounter.h"
#include "engine/assets/Resources.h"
#include "engine/math/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Instantiate.h"
#include "engine/reflect/ObjectPool.h"
#include "equipment/Bullet.h"
#include "game/GameManager.h"
#include "game/Lazy.h"
#include "game/Level.h"
#include "vehicle/Health.h"
#include "vehicle/Vehicle.h"

namespace ih {
namespace {

using namespace enemytest;

class AllocTest : public EnemyTest {};

// Builds a template, sets its fields and only then instantiates it, so the copy starts with its
// energy and attack type in place. The returned component belongs to the copy.
template <typename T>
T* Walker(Vector3 at) {
  GameObject* t = Template("Walker");
  auto* body = t->AddComponent<Rigidbody>();
  body->constraints = RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ;
  t->AddComponent<BoxCollider>()->center = {0, 1, 0};
  t->AddComponent<Health>()->fullEnergy = 10.f;
  AddCube(*TemplateChild(*t, "Skin"), {1, 2, 1}, true);
  T* w = t->AddComponent<T>();
  w->attackType = EnemyAttackType::HQ;
  return Instantiate(*w, at, Quaternion::identity());
}

template <typename AI>
AI* Car(Vector3 at) {
  GameObject* t = Template("EnemyCar");
  t->AddComponent<Rigidbody>()->useGravity = false;
  t->AddComponent<BoxCollider>();
  t->AddComponent<Health>()->fullEnergy = 10.f;
  t->AddComponent<Vehicle>();
  auto* enemy = t->AddComponent<EnemyBase>();
  enemy->enemyType = EnemyType::Vehicle;
  enemy->attackType = EnemyAttackType::HQ;
  AI* ai = t->AddComponent<AI>();
  // Both durations default to 0, which would flip the phase on every physics step. These values
  // give a cycle of 1.2 s, short enough for attack and roaming to alternate many times in the run.
  if constexpr (std::is_same_v<AI, VehicleKamikazeAI>) {
    ai->durationForAttack = 0.7f;
    ai->durationForRandomPoints = 0.5f;
  }
  return Instantiate(*ai, at, Quaternion::identity());
}

TEST_F(AllocTest, EnemyStepsAllocateNothingOnceWarm) {
  MakeNav(-50.f, 120.f, 1.f);
  auto* ground = Node("Ground", {0, -0.5f, 0});
  ground->AddComponent<BoxCollider>()->size = {120, 1, 120};
  Level* level = EmptyLevel();
  for (Vector3 p : {Vector3(20, 0, 0), Vector3(-20, 0, 10)})
    level->randomPoints.emplace_back(&Node("RandomPoint", p)->transform());
  Transform* target = &Manager()->transform();
  for (int i = 0; i < 6; ++i) {
    // The index serves as an angle in radians, which spreads the six pairs around two rings of
    // radius 25 and 30.
    float a = float(i);
    Walker<EnemyCharacter>({25.f * std::cos(a), 0, 25.f * std::sin(a)});
    Walker<EnemyMech>({30.f * std::cos(a + 0.5f), 0, 30.f * std::sin(a + 0.5f)});
  }
  auto* kamikaze = Car<VehicleKamikazeAI>({0, 0, -30});
  Car<VehicleAI>({0, 0, 30});
  // The target circles slowly, so the enemies keep switching between chasing and looking.
  auto Frame = [&](int i) {
    float t = float(i) / 60.f;
    // 0.15 radians a second at radius 12 is 1.8 units a second; the 20 s of frames cover 3
    // radians, just under half the circle.
    target->set_position({12.f * std::cos(t * 0.15f), 0, 12.f * std::sin(t * 0.15f)});
    // The velocity is set afresh each frame at speed 3, so about ten physics steps reach the
    // kamikaze's limit of 30 and it does not count as stuck.
    kamikaze->ownerVehicle->rBody->set_velocity({3.f * std::cos(t), 0, 3.f * std::sin(t)});
    Step();
  };
  for (int i = 0; i < 600; ++i) Frame(i);
  // Collected before counting starts, because the searches and the growing vector may allocate
  // themselves.
  std::vector<Behaviour*> stepped;
  for (EnemyBase* e : FindObjectsOfType<EnemyBase>()) stepped.push_back(e);
  for (VehicleAIBase* ai : FindObjectsOfType<VehicleAIBase>()) stepped.push_back(ai);
  uint64_t allocations = 0;
  for (int i = 600; i < 1200; ++i) {
    Frame(i);
    testing::AllocationScope scope;
    for (Behaviour* b : stepped) {
      // A second call in the same frame: Step has already run the world, and this one is made only
      // to be counted.
      b->FixedUpdate();
      if (auto* e = dynamic_cast<EnemyBase*>(b)) e->GetTarget();
    }
    level->Update();
    allocations += scope.count();
  }
  EXPECT_EQ(allocations, 0u);
  int looking = 0;
  // A count of zero would prove little if the enemies had stayed in one state throughout.
  for (EnemyBase* e : FindObjectsOfType<EnemyBase>()) looking += e->state == EnemyState::Look ? 1 : 0;
  EXPECT_GT(looking, 0) << "the look branch ran";
}

// The busiest level the game plays: the shipped level with 400 living soldiers and mechs chasing the
// player's car and shooting at it, 300 of the player's bullets in flight (some vanishing at their range,
// some going off in the air after their timer) and 500 pick-ups on the ground. Once warm, whole frames
// allocate nothing, and neither does the frame in which a volley of 300 bullets leaves at once: not the
// engine or the game, and not the physics library inside its calls (a shot's body is made and freed with
// each launch, from the library's free lists), counted apart so that a failure says whose it is.
class BusyLevelAllocTest : public EnemyTest {
 protected:
  static constexpr int kEnemies = 400;
  static constexpr int kBullets = 300;
  static constexpr int kPickups = 500;
  static constexpr float kCarRadius = 35.f;
  static constexpr float kShotHeight = 8.f;  // over the tallest enemy

  void SetUp() override {
    EnemyTest::SetUp();
    Resources::SetRoot(Resources::FindDefaultRoot());
    Random::InitState(3);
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
    ASSERT_TRUE(model && soldier && mech && bullet_);
    level_ = Instantiate(*model);
    level_->attackWaves.clear();  // only the enemies placed here
    for (int i = 0; i < kEnemies; ++i) {
      float angle = float(i) * 2.399963f;
      float r = 15.f + float(i % 9) * 5.f;
      EnemyBase* e = Instantiate(i % 2 ? *mech : *soldier, {r * std::cos(angle), 0.f, r * std::sin(angle)},
                                 Quaternion::identity(), &level_->transform());
      level_->enemies.emplace_back(e);
    }
    for (int i = 0; i < kBullets; ++i) {
      auto* barrel = new GameObject("Barrel");
      float r = Random::Range(0.f, 50.f);
      float a = Random::Range(0.f, 6.2831853f);
      barrel->transform().set_position({r * std::cos(a), kShotHeight, r * std::sin(a)});
      barrel->transform().set_rotation(Quaternion::Euler(0.f, Random::Range(0.f, 360.f), 0.f));
      barrels_.push_back(&barrel->transform());
    }
    shots_.resize(barrels_.size());
    pickups_.resize(kPickups);
  }

  // Every barrel whose bullet has gone fires again, from the shot pool as the guns do; odd barrels fire
  // without a range, so their bullets go off in the air after their timer.
  void Refire() {
    for (size_t i = 0; i < barrels_.size(); ++i) {
      if (shots_[i]) continue;
      shots_[i] = Spawn(*bullet_, barrels_[i]);
      shots_[i]->Init(Vector3::zero(), i % 2 ? 0.f : 40.f, "Player");
    }
  }
  // Pick-ups that faded are dropped again, far from the car's circle so that none is collected.
  void Restock() {
    for (size_t i = 0; i < pickups_.size(); ++i) {
      if (pickups_[i] && pickups_[i]->gameObject().activeInHierarchy()) continue;
      Collectable* c = CollectableSpawner::Spawn(i % 2 ? CollectableType::XP : CollectableType::Gold);
      if (!c) continue;
      float a = float(i) * 2.399963f;
      float r = 80.f + float(i % 7) * 6.f;
      c->Appear({r * std::cos(a), 0.f, r * std::sin(a)}, 0.f, 2.f);
      pickups_[i] = c;
    }
  }
  void Frame(bool fire) {
    if (fire) Refire();
    Restock();
    time_ += 1.f / 60.f;
    float a = time_ * 0.25f;
    car_->transform().set_position({kCarRadius * std::cos(a), 0.5f, kCarRadius * std::sin(a)});
    Step();
  }
  int InFlight() const {
    int n = 0;
    for (const Ref<Bullet>& b : shots_) n += b && !b->spent() ? 1 : 0;
    return n;
  }
  int Living() const {
    int n = 0;
    for (const Ref<EnemyBase>& e : level_->enemies) n += e && e->state != EnemyState::Dead ? 1 : 0;
    return n;
  }
  int OnTheGround() const {
    int n = 0;
    for (const Ref<Collectable>& c : pickups_) n += c && c->gameObject().activeInHierarchy() ? 1 : 0;
    return n;
  }
  // Frames with every barrel held until its bullet is gone, then one frame in which all fire.
  struct VolleyCount {
    uint64_t own = 0;      // the engine's and the game's
    uint64_t physics = 0;  // the physics library's, inside its calls
  };
  VolleyCount Volley() {
    for (int i = 0; i < 400 && InFlight() > 0; ++i) Frame(false);
    EXPECT_EQ(InFlight(), 0);
    testing::AllocationScope scope;
    Frame(true);
    return {scope.ownCount(), scope.libraryCount()};
  }

  Vehicle* car_ = nullptr;
  Level* level_ = nullptr;
  Bullet* bullet_ = nullptr;
  std::vector<Transform*> barrels_;
  std::vector<Ref<Bullet>> shots_;
  std::vector<Ref<Collectable>> pickups_;
  float time_ = 0.f;
};

TEST_F(BusyLevelAllocTest, WarmFramesAndTheVolleyFrameAllocateNothing) {
  // Warm up: every pool, list and cache grows to what this load needs, the volley's included.
  for (int i = 0; i < 600; ++i) Frame(true);
  Volley();
  for (int i = 0; i < 600; ++i) Frame(true);
  Volley();
  for (int i = 0; i < 300; ++i) Frame(true);

  uint64_t total = 0, worst = 0, physics = 0;
  constexpr int kFrames = 300;
  for (int i = 0; i < kFrames; ++i) {
    testing::AllocationScope scope;
    Frame(true);
    total += scope.ownCount();
    physics += scope.libraryCount();
    worst = std::max<uint64_t>(worst, scope.ownCount());
  }
  const int living = Living(), flying = InFlight(), lying = OnTheGround();
  const VolleyCount volley = Volley();
  std::printf("busy level: %d enemies, %d bullets, %d pick-ups: %.1f allocations a frame (worst %llu), volley "
              "frame %llu; inside the physics library: %.1f a frame, volley frame %llu\n",
              living, flying, lying, double(total) / kFrames, static_cast<unsigned long long>(worst),
              static_cast<unsigned long long>(volley.own), double(physics) / kFrames,
              static_cast<unsigned long long>(volley.physics));
  EXPECT_EQ(total, 0u);
  EXPECT_EQ(volley.own, 0u);
  EXPECT_EQ(physics, 0u);
  EXPECT_EQ(volley.physics, 0u);
  // The load was there while it was counted.
  EXPECT_EQ(living, kEnemies);
  EXPECT_GT(flying, kBullets * 3 / 4);
  EXPECT_GT(lying, kPickups * 9 / 10);
}

}  // namespace
}  // namespace ih
