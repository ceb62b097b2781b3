// Once warm, the enemies' physics steps, their targeting and the level's frame allocate nothing: every
// living enemy runs them every step. The physics engine's own pools are its business, so the world's
// ticks run outside the counted calls.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "enemies/EnemyCharacter.h"
#include "enemies/EnemyMech.h"
#include "enemies/VehicleAI.h"
#include "enemies/VehicleKamikazeAI.h"
#include "enemies/testing/EnemyScene.h"
#include "enemies/testing/EnemyTest.h"
#include "engine/testing/AllocCounter.h"
#include "engine/reflect/Instantiate.h"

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

}  // namespace
}  // namespace ih
