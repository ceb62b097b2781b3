#pragma once
// A headquarters turret: a combatant carrying one or more machine guns that pick and shoot the nearest
// enemy by themselves. Its catalogue properties set its health and every gun's rate and range.
#include <vector>

#include "engine/math/Vector.h"
#include "vehicle/Warrior.h"

namespace ih {

class Health;
class MachineGun;

class Turret : public Warrior {
 public:
  // Found on first use; its listener is the turret's. Without this read the turret never dies.
  Health* health();
  void SetHealth(float _value);
  // Every gun: (110 - value) / 100 seconds between shots.
  void SetFireRate(float _value);
  // Every gun: value / 5 + 8.
  void SetRange(float _value);
  void SetDamage(float _value);

  // The start step: registers with the headquarters and switches its guns on.
  void Start() override;
  virtual void Die(Vector3 _velocity);
  virtual void SelfDestroy();
  virtual void HealthListener(Vector3 _hitVelocity, bool _dead);

  // Every machine gun among the turret and its children, collected on first use.
  const std::vector<Ref<MachineGun>>& items();

 private:
  std::vector<Ref<MachineGun>> mItems;
  bool itemsCollected_ = false;
  Ref<Health> mHealth;
  bool dead_ = false;  // two lethal hits in one frame die once
};

}  // namespace ih
