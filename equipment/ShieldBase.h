#pragma once
// Equipment with health of its own that hurts by contact (the bullbar is built on it). Hits flash it;
// when its health runs out it breaks off the vehicle and falls away as a loose part.
#include "engine/math/Vector.h"
#include "equipment/VehicleItemBase.h"

namespace ih {

class Collider;
class Health;

// The ramming rule shared by the bullbar and the wrecking ball: while `item` works, a combatant of the
// other side touching it through `other` is hit when the owner vehicle moves faster than 10 units per
// second at the item (point velocity, so turning and swinging count). True when it hit.
bool RamHit(VehicleItemBase& item, Collider& other, float damage);

class ShieldBase : public VehicleItemBase {
 public:
  static constexpr float kBreakOffUpSpeed = 5.f;

  float damage = 0.f;  // base contact damage

  virtual void SetDamage(float _value) { damage = _value; }
  void SetDamageTemp(float _addPercent) { damage = damage * (1.f + _addPercent / 100.f); }
  // Full and current energy, when the item has a Health.
  virtual void SetHealth(float _value);
  // Found on first read and bound to this item's listener, with its energy reset to full.
  virtual Health* health();
  // Nothing here; the bullbar rams.
  void OnTriggerEnter(Collider& other) override { (void)other; }
  // Loose: off the vehicle, a falling solid part.
  virtual void Die(Vector3 _hitVelocity);
  // Ignored while the item is not working; a lethal hit breaks it off, any other flashes it.
  virtual void HealthListener(Vector3 _hitVelocity, bool _dead);

  // Hits can land before anything reads the health; bind it now.
  void Awake() override {
    VehicleItemBase::Awake();
    health();
  }

 protected:
  Ref<Health> mHealth;
};

}  // namespace ih
