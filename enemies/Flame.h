#pragma once
// The burning volume of a flame thrower. While a burst runs, everything with health inside it is burnt
// every physics step, each object at most once per 0.1 s of level time; the carrier never burns.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/routine/Routine.h"

namespace ih {

class Collider;
class Health;
class ParticleSystem;

class Flame : public Behaviour {
 public:
  static constexpr float kBurnInterval = 0.1f;

  float damage = 1.f;    // per burn
  float duration = 1.f;  // seconds a burst burns
  bool friendlyFire = false;
  Ref<ParticleSystem> flameParticle;
  std::string ownerTag;

  virtual void Init(const std::string& _ownerTag);
  // Starts one burst, when the flame's object is there and active. Bursts may overlap; the first to end
  // puts the fire out.
  void Fire();

  void OnTriggerEnter(Collider& other) override { Burn(other); }
  void OnTriggerStay(Collider& other) override { Burn(other); }
  // A hidden flame stops its bursts, so it must not keep burning when it is shown again.
  void OnDisable() override;

  bool burning() const { return isBurning; }

 protected:
  Routine BurstCR();
  void Burn(Collider& other);

  Ref<Health> ownerHealth;  // the carrier's
  bool isBurning = false;
  // Per object (by instance id), the level time before which it is not burnt again.
  std::vector<std::pair<uint64_t, float>> burningObjects;
};

}  // namespace ih
