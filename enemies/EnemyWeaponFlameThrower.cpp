/*
 * Fires a flame in bursts on the shared weapon cooldown. Init hands the owner's tag to the flame,
 * UpdateWeapon fires when no listener takes the shot, and Fire aims the flame before starting it.
 */
#include "enemies/EnemyWeaponFlameThrower.h"

#include "enemies/EnemyBase.h"
#include "enemies/Flame.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/GameSounds.h"

namespace ih {

IH_COMPONENT(EnemyWeaponFlameThrower, EnemyWeaponBase) {
  t.Field("flame", &EnemyWeaponFlameThrower::flame);
  t.Field("fireRate", &EnemyWeaponFlameThrower::fireRate);
}

void EnemyWeaponFlameThrower::Init() {
  EnemyWeaponBase::Init();
  if (flame)
    flame->Init(ownerTag);
  else
    Log::Error(Str("EnemyWeaponFlameThrower on '", gameObject().name(), "': flame is not set; it cannot burn"));
}

void EnemyWeaponFlameThrower::UpdateWeapon() {
  if (!CooldownElapsed(fireRate)) return;
  Vector3 at = flame ? flame->transform().position() : transform().position();
  Fire(at, Vector3::zero(), ownerTag);
}

void EnemyWeaponFlameThrower::Fire(Vector3 _targetPos, Vector3 _startVelocity, const std::string& _ownerTag) {
  (void)_targetPos;
  (void)_startVelocity;
  (void)_ownerTag;
  // Reset ahead of the flame test, so the cooldown leaves its parked value even when there is
  // nothing to light.
  cooldown = 0.f;
  if (!flame) return;
  if (ownerEnemy && ownerEnemy->attackTarget) flame->transform().LookAt(ownerEnemy->attackTarget->position());
  flame->Fire();
  GameSounds::Play(GameSound::Flame, flame->transform().position());
}

void EnemyWeaponFlameThrower::SelfDestroy() {
  // Destroyed separately, because the base may let the weapon lie on the ground for 10 seconds and
  // the flame must not stay with it.
  if (flame) Destroy(&flame->gameObject());
  EnemyWeaponBase::SelfDestroy();
}

}  // namespace ih
