#pragma once
// A mine laid in a level as a hazard: the player's car sets it off, and its blast throws up whatever
// stands around it without damaging anyone.
#include "engine/core/Component.h"

namespace ih {

class Collider;
class ExplosionEffect;

class GroundMine : public Behaviour {
 public:
  static constexpr float kBlastSeconds = 3.f;

  Ref<ExplosionEffect> explosionEffectTemplate;

  void OnTriggerEnter(Collider& other) override;
  // Once: later calls do nothing.
  void Explode();

 private:
  bool exploded_ = false;
};

}  // namespace ih
