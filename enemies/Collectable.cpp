/*
 * Carries a pick-up from its drop to its reward. isCollected is the gate: it stays true until the
 * entry tween completes, so FixedUpdate cannot take the item mid-flight, and it turns true again
 * on collection, expiry and disable. Collect flies the item into the vehicle and ends in
 * SelfDestroy, which pays through the virtual CheckType before handing the item to
 * CollectableSpawner, while EndOfLife returns it unpaid. Without a player vehicle nothing appears
 * or is collected.
 */
#include "enemies/Collectable.h"

#include <cmath>

#include "enemies/CollectableSpawner.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/tween/Tween.h"
#include "game/CurrentGame.h"
#include "game/GameEffects.h"
#include "game/GameSounds.h"
#include "game/Lazy.h"
#include "vehicle/Health.h"
#include "vehicle/TemporaryUpgrades.h"
#include "vehicle/Vehicle.h"

namespace ih {

IH_ENUM(CollectableType, {{"None", 0}, {"Gold", 1}, {"XP", 2}, {"Diamond", 3}, {"Repair", 4}});

IH_COMPONENT(Collectable, Behaviour) {
  t.Field("collectableType", &Collectable::collectableType);
  t.Field("lifeTime", &Collectable::lifeTime);
}
IH_COMPONENT(RepairCollectable, Collectable) { t.Field("repairAmount", &RepairCollectable::repairAmount); }

namespace {

// Down onto whatever is below `p`, if anything. The ray starts a little above so a point lying exactly
// on a surface still finds it.
Vector3 OntoGround(Vector3 p) {
  RaycastHit hit;
  if (Physics::Raycast(p + Vector3(0.f, 0.5f, 0.f), Vector3::down(), hit, Mathf::Infinity, Physics::AllLayers))
    p.y = hit.point.y;
  return p;
}

Vector3 RandomFlatDirection() {
  // Unit length in the ground plane, so the caller's multiplier is the flat distance: 90 degrees
  // gives about (0, 0, 1).
  float a = Random::Range(0.f, 360.f) * Mathf::Deg2Rad;
  return {std::cos(a), 0.f, std::sin(a)};
}

}  // namespace

bool Collectable::CanCollect() const { return !isCollected; }

void Collectable::Appear() {}

// Two targets are cleared because the motion tweens run on the transform while the lifetime call
// is tied to this component; clearing only one would leave the other to fire on a pooled item.
void Collectable::KillTweens() {
  Tweens::Kill(&transform());
  Tweens::Kill(this);
}

void Collectable::ScheduleEndOfLife() {
  if (lifeTime > 0.f) Tweens::DelayedCall(lifeTime, [this] { EndOfLife(); }).SetTarget(this);
}

void Collectable::Appear(Vector3 _startPos, float _minRange, float _maxRange) {
  Vehicle* vehicle = Lazy::playerVehicle.get();
  if (!vehicle) return;
  collectDistance = vehicle->collectDistance;
  transform().set_position(_startPos);
  Vector3 landing = OntoGround(_startPos + RandomFlatDirection() * Random::Range(_minRange, _maxRange));

  transform().set_localScale(Vector3::zero());
  Tweens::Scale(transform(), Vector3::one(), 0.2f);
  Transform* parent = transform().parent();
  // LocalJump works in the parent's space, so the world landing point is converted first; without
  // a parent the two are the same.
  Vector3 localLanding = parent ? parent->InverseTransformPoint(landing) : landing;
  Tweens::LocalJump(transform(), localLanding, 2.f, 1, Random::Range(0.4f, 0.5f))
      // One stroke: with an even count the flash ease would end back where the coin started.
      .SetEase(Ease::InOutFlash, 1.f)
      .SetDelay(Random::Range(0.f, 0.2f))
      .OnComplete([this] { isCollected = false; });
  ScheduleEndOfLife();
}

void Collectable::FixedUpdate() {
  transform().Rotate(Vector3::up(), Time::deltaTime() * kSpinDegreesPerSecond, true);
  Vehicle* vehicle = Lazy::playerVehicle.get();
  if (!vehicle || !CanCollect()) return;
  if (Vector3::Distance(transform().position(), vehicle->transform().position()) < collectDistance) Collect();
}

void Collectable::Collect() {
  Vehicle* vehicle = Lazy::playerVehicle.get();
  if (!vehicle) return;
  KillTweens();
  // Set before the fly-in starts, or the next FixedUpdate could find the item still in range and
  // collect it again.
  isCollected = true;
  GameEffects::Play(EffectKind::PickupBurst, transform().position());
  GameSounds::PlayPickup(transform().position());
  transform().SetParent(&vehicle->transform(), true);
  Vector3 p = transform().localPosition();
  // Keeps the bearing from the car and sets the radius to 4 and the height to 2: local (3, 1, 3)
  // gives 45 degrees and a first stop near (2.83, 2, 2.83).
  float b = std::atan2(p.z, p.x);
  Tweens::LocalMove(transform(), {4.f * std::cos(b), 2.f, 4.f * std::sin(b)}, Random::Range(0.2f, 0.5f))
      .OnComplete([this] {
        Tweens::LocalMove(transform(), Vector3::zero(), 0.35f);
        // The shrink ends at 0.3 + 0.1 = 0.4 s, after the 0.35 s move, so the reward is paid once
        // the item has reached the car.
        Tweens::Scale(transform(), Vector3::zero(), 0.1f).SetDelay(0.3f).OnComplete([this] { SelfDestroy(); });
      });
}

void Collectable::CheckType() {
  switch (collectableType) {
    case CollectableType::Gold:
      CurrentGame::set_money(Mathf::SaturatingAdd(CurrentGame::money(), 1));
      break;
    case CollectableType::XP:
      if (TemporaryUpgrades* upgrades = Lazy::temporaryUpgrades.get()) upgrades->GainXP(1);
      break;
    default:
      break;
  }
}

void Collectable::OnDisable() {
  KillTweens();
  isCollected = true;  // pooled: whatever it was doing, it cannot be picked up until it appears again
}

void Collectable::SelfDestroy() {
  CheckType();
  CollectableSpawner::CountReward(collectableType);
  KillTweens();
  CollectableSpawner::Kill(this);
}

void Collectable::EndOfLife() {
  if (isCollected) return;
  // Closes the gate for the 0.3 s shrink, so a passing car cannot collect an item that is already
  // leaving.
  isCollected = true;
  KillTweens();
  Tweens::Scale(transform(), Vector3::zero(), 0.3f).OnComplete([this] { CollectableSpawner::Kill(this); });
}

void RepairCollectable::Appear() {
  Vehicle* vehicle = Lazy::playerVehicle.get();
  if (!vehicle) return;
  collectDistance = vehicle->collectDistance;
  transform().set_position(OntoGround(vehicle->transform().position() + RandomFlatDirection() * kPlaceDistance));
  transform().set_localScale(Vector3::zero());
  Tweens::Scale(transform(), Vector3::one(), 0.3f).SetEase(Ease::OutBack).OnComplete([this] { isCollected = false; });
  ScheduleEndOfLife();
}

void RepairCollectable::CheckType() {
  if (collectableType != CollectableType::Repair) return;
  Vehicle* vehicle = Lazy::playerVehicle.get();
  Health* health = vehicle ? vehicle->health() : nullptr;
  if (!health) return;
  // With fullEnergy 100 and currentEnergy 35, a repairAmount of 0 asks for 65 and one of 25 asks
  // for 25.
  float amount = repairAmount > 0.f ? repairAmount : health->fullEnergy - health->currentEnergy;
  float before = health->currentEnergy;
  vehicle->Heal(amount);
  Log::Info(Str("pick-up: repair kit, energy ", before, " -> ", health->currentEnergy));
}

}  // namespace ih
