#pragma once
// The wrecking ball swung behind the vehicle on a chain of joints. Its striking parts (Wrecker) report
// what they touch; it hurts enemies by the ramming rule of the bullbar and breaks off, chain and all,
// when the ball's health runs out.
#include "engine/math/Vector.h"
#include "equipment/VehicleItemBase.h"

namespace ih {

class CharacterJoint;
class Collider;
class Health;

class WreckingBall : public VehicleItemBase {
 public:
  float damage = 0.f;
  Ref<CharacterJoint> firstChain;  // hangs from the vehicle once it starts

  virtual void SetDamage(float _value) { damage = _value; }
  void SetDamageTemp(float _addPercent) { damage = damage * (1.f + _addPercent / 100.f); }
  // The Health among the ball's object and children: full and current energy, and this ball's listener.
  virtual void SetHealth(float _value);
  virtual void OnWreckerTriggerEnter(Collider& other);
  // Off the vehicle: no longer working, the chain let go and left loose in the scene.
  virtual void Die(Vector3 _hitVelocity);
  virtual void HealthListener(Vector3 _hitVelocity, bool _dead);

  // Hits can land before the catalogue's health is set; the ball listens from the start.
  void Awake() override;
  // Hangs the chain from the owner vehicle's body, then waits for the end of the frame.
  Routine StartCR() override;
};

}  // namespace ih
