#include "enemies/EnemyBase.h"

#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_ENUM(EnemyType, {{"None", 0}, {"Character", 1}, {"Vehicle", 2}, {"Mech", 3}, {"Boss", 4}});
IH_ENUM(EnemyState, {{"None", 0}, {"Dead", 1}, {"Chase", 2}, {"Look", 3}, {"Win", 4}});
IH_ENUM(EnemyAttackType,
        {{"All", 0}, {"Player", 1}, {"HQ", 2}, {"Walls", 3}, {"Turrets", 4}, {"PlayerAndHQ", 5}});

IH_COMPONENT(EnemyBase, Warrior) {
  t.Field("gold", &EnemyBase::gold);
  t.Field("xp", &EnemyBase::xp);
  t.Field("attackType", &EnemyBase::attackType);
  t.Field("enemyType", &EnemyBase::enemyType);
  t.Field("state", &EnemyBase::state);
}

void EnemyBase::Start() {}
Transform* EnemyBase::GetTarget() { return nullptr; }
void EnemyBase::Win() { state = EnemyState::Win; }
void EnemyBase::Die(Vector3) { state = EnemyState::Dead; }
void EnemyBase::SelfDestroy() { Destroy(&gameObject()); }
void EnemyBase::HealthListener(Vector3 _hitVelocity, bool _dead) {
  if (_dead)
    Die(_hitVelocity);
  else
    Impact();
}
Routine EnemyBase::TargetingCR() { co_return; }
void EnemyBase::DropCollectables() {}

}  // namespace ih
