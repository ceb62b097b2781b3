#pragma once
// One piece of a headquarters wall group: a combatant that flashes when hit and blows up at death.
#include "engine/math/Vector.h"
#include "vehicle/Warrior.h"

namespace ih {

class Health;

class Wall : public Warrior {
 public:
  // Found on first use; its listener is the wall's. Without this read the wall never dies.
  Health* health();
  void SetHealth(float _value);

  // The start step: registers with the headquarters.
  void Start() override;
  virtual void Die(Vector3 _velocity);
  virtual void SelfDestroy();
  virtual void HealthListener(Vector3 _hitVelocity, bool _dead);

 private:
  Ref<Health> mHealth;
  bool dead_ = false;  // two lethal hits in one frame die once
};

}  // namespace ih
