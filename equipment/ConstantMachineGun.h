#pragma once
// The fixed forward gun: it does not aim, and fires one bullet along the vehicle's heading at a fixed
// rate while it is switched on.
#include "engine/core/Transform.h"
#include "equipment/VehicleItemBase.h"

namespace ih {

class Bullet;

class ConstantMachineGun : public VehicleItemBase {
 public:
  Ref<Transform> barrel;
  Ref<Transform> source;  // kept for the templates; nothing turns it
  Ref<Bullet> bulletTemplate;
  float fireRate = 0.2f;

  void Start() override;
  void FixedUpdate() override;
  virtual void Fire();

  void SetFireRate(float _value);
  // Spelled so in the catalogue data.
  void SeRange(float _value);

  float currentRange() const { return range; }

 private:
  friend struct ConstantMachineGunAccess;
  float cooldown = 0.f;
  float range = 30.f;
};

}  // namespace ih
