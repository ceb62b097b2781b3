#pragma once
// A gun in an enemy's hands or on a mech: it turns its barrel to the target (never lower than height 1)
// and fires one bullet that removes itself beyond the gun's range.
#include <string>

#include "enemies/EnemyWeaponBase.h"
#include "engine/core/Transform.h"

namespace ih {

class Bullet;

class EnemyWeaponGun : public EnemyWeaponBase {
 public:
  static constexpr float kLowestAim = 1.f;

  Ref<Bullet> bulletTemplate;
  Ref<Transform> barrel;
  float fireRate = 0.2f;    // cooldown needed before the next shot is asked for
  float fireRange = 30.f;   // the bullets' range

  void Init() override;
  using EnemyWeaponBase::Init;
  void UpdateWeapon() override;
  void Fire(Vector3 _targetPos, Vector3 _startVelocity, const std::string& _ownerTag) override;
};

}  // namespace ih
