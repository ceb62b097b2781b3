/*
 * Fires single bullets on the shared weapon cooldown. Without a listener UpdateWeapon aims at the
 * owner's target itself; with one, Fire is left to whoever answers the listener.
 */
#include "enemies/EnemyWeaponGun.h"

#include <algorithm>

#include "enemies/EnemyBase.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/reflect/Instantiate.h"
#include "engine/reflect/TypeRegistry.h"
#include "equipment/Bullet.h"
#include "game/GameSounds.h"

namespace ih {

IH_COMPONENT(EnemyWeaponGun, EnemyWeaponBase) {
  t.Field("bulletTemplate", &EnemyWeaponGun::bulletTemplate);
  t.Field("barrel", &EnemyWeaponGun::barrel);
  t.Field("fireRate", &EnemyWeaponGun::fireRate);
  t.Field("fireRange", &EnemyWeaponGun::fireRange);
}

void EnemyWeaponGun::Init() {
  EnemyWeaponBase::Init();
  if (!bulletTemplate)
    Log::Error(Str("EnemyWeaponGun on '", gameObject().name(), "': bulletTemplate is not set; it cannot fire"));
}

void EnemyWeaponGun::UpdateWeapon() {
  if (!CooldownElapsed(fireRate)) return;
  Transform* target = ownerEnemy ? ownerEnemy->attackTarget.get() : nullptr;
  // With no target the cooldown must still go back to 0, or it would have to count up from -1000
  // before the next shot.
  if (target)
    Fire(target->position(), Vector3::zero(), ownerTag);
  else
    cooldown = 0.f;
}

void EnemyWeaponGun::Fire(Vector3 _targetPos, Vector3 _startVelocity, const std::string& _ownerTag) {
  cooldown = 0.f;
  Transform* muzzle = barrel ? barrel.get() : &transform();
  // A target at height 0.2 is aimed at as if at 1, while one at 2.5 is aimed at as it is.
  muzzle->LookAt({_targetPos.x, std::max(_targetPos.y, kLowestAim), _targetPos.z});
  if (!bulletTemplate) return;
  Instantiate(*bulletTemplate, muzzle)->Init(_startVelocity, fireRange, _ownerTag);
  GameSounds::Play(GameSound::ShotEnemy, muzzle->position());
}

}  // namespace ih
