#pragma once
// The overheating volley gun: every barrel fires at once; each volley lengthens the wait before the next
// by 0.04 s up to 0.5 s, and letting go cools it by 0.004 s per physics step down to 0.01 s. The fire
// button's fill shows how hot it runs.
#include <vector>

#include "engine/core/Transform.h"
#include "equipment/VehicleItemBase.h"

namespace ih {

class Bullet;

class SideMachineGun : public VehicleItemBase {
 public:
  static constexpr float kCoolestRate = 0.01f;
  static constexpr float kHottestRate = 0.5f;
  static constexpr float kHeatPerVolley = 0.04f;
  static constexpr float kCoolPerStep = 0.004f;
  static constexpr float kFillSpeed = 0.5f;

  std::vector<Ref<Transform>> barrels;
  Ref<Bullet> bulletTemplate;

  void Start() override;
  void FixedUpdate() override;
  // One volley: a bullet from every barrel, in list order.
  virtual void Fire();

  // The catalogue's fire rate means nothing to a gun whose rate is its heat.
  void SetFireRate(float _value) { (void)_value; }
  void SetFireRateTemp(float _addPercent) { (void)_addPercent; }
  void SetRange(float _value);
  void SetRangeTemp(float _addPercent);
  // It has no damage of its own: the value goes to the range, as the catalogue data expects.
  void SetDamage(float _value);

  float currentFireRate() const { return fireRate; }
  float currentRange() const { return range; }

 private:
  friend struct SideMachineGunAccess;
  float fireRate = kCoolestRate;  // current seconds between volleys
  float cooldown = 0.f;
  float range = 30.f;
};

}  // namespace ih
