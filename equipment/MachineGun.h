#pragma once
// The auto-aiming gun of the player's vehicle and of the headquarters' turrets: every 0.3 s it picks the
// nearest enemy that is chasing or looking, farther than 6 and nearer than its range, swings its aim
// point towards it and fires whenever its cooldown has run out.
#include "engine/core/Transform.h"
#include "equipment/VehicleItemBase.h"

namespace ih {

class Bullet;
class ParticleSystem;

class MachineGun : public VehicleItemBase {
 public:
  static constexpr float kRetargetSeconds = 0.3f;
  static constexpr float kMinTargetDistance = 6.f;
  static constexpr float kAimRaise = 0.5f;

  Ref<ParticleSystem> particle;  // muzzle flash
  Ref<Transform> barrel;         // bullets start here
  Ref<Transform> source;         // the turning part
  Ref<Transform> target;         // the aim point; detached at start
  Ref<Bullet> bulletTemplate;
  float fireRate = 0.2f;  // seconds between shots
  Ref<Transform> targetEnemy;

  // Owner tag, aim point off the gun, then the targeting loop.
  Routine StartCR() override;
  void FixedUpdate() override;
  void OnDestroy() override;
  virtual void Fire();

  void SetFireRate(float _value);
  void SetFireRateTemp(float _addPercent);
  void SetRange(float _value);
  void SetRangeTemp(float _addPercent);
  void SetDamage(float _value);

  float currentRange() const { return range; }
  float currentCooldown() const { return cooldown; }

 private:
  friend struct MachineGunAccess;
  float cooldown = 0.f;
  float accuracy = 50.f;  // aim point speed, units per second
  float range = 30.f;
  bool targetDetached_ = false;
};

}  // namespace ih
