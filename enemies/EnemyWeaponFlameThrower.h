#pragma once
// A flame thrower: each shot turns its flame towards the owner's target and starts a burst.
#include <string>

#include "enemies/EnemyWeaponBase.h"

namespace ih {

class Flame;

class EnemyWeaponFlameThrower : public EnemyWeaponBase {
 public:
  Ref<ih::Flame> flame;
  float fireRate = 0.2f;

  void Init() override;
  using EnemyWeaponBase::Init;
  void UpdateWeapon() override;
  // The target position is not used: the flame faces the owner's target.
  void Fire(Vector3 _targetPos, Vector3 _startVelocity, const std::string& _ownerTag) override;
  void SelfDestroy() override;
};

}  // namespace ih
