#pragma once
// The player's land mine: it drops to the ground where it is placed and goes off under the first enemy
// that touches it. The car that laid it can drive over it while it is fresh; after that first touch
// only enemies matter.
#include "engine/core/Component.h"

namespace ih {

class Collider;
class ExplosionEffect;
class Warrior;

class LandMine : public Behaviour {
 public:
  static constexpr float kGroundRay = 1000.f;
  static constexpr float kBlastSeconds = 3.f;

  Ref<ExplosionEffect> explosionEffectTemplate;

  // Arms a freshly placed mine: it leaves its parent, stands upright and drops onto the ground below.
  void Land(Warrior* _ownerWarrior, float _damage);
  void OnTriggerEnter(Collider& other) override;
  // Once: later calls do nothing.
  void Explode();

  Warrior* currentOwner() const { return ownerWarrior.get(); }
  float currentDamage() const { return damage; }

 private:
  Ref<Warrior> ownerWarrior;
  int gorundLayerIndex = 0;  // the mask of the "Ground" layer
  float damage = 0.f;
  bool exploded_ = false;
};

}  // namespace ih
