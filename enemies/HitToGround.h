#pragma once
// The shock wave of a vehicle landing after a jump: it gathers the rigid bodies that touch its trigger
// during the first moments, then throws them up and damages them once each.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/routine/Routine.h"

namespace ih {

class Collider;
class Rigidbody;

class HitToGround : public Behaviour {
 public:
  static constexpr float kGatherSeconds = 0.05f;
  static constexpr float kLifeSeconds = 2.f;
  static constexpr float kUpKick = 5.f;
  static constexpr float kSpinKick = 3.f;

  Ref<GameObject> decalParticle;  // shown when the slam starts
  Ref<Collider> triggerCollider;

  // Set by the effect registry when it spawns the slam.
  void Init(float _damage);
  float damage() const { return damage_; }

  // Slams come from a pool: a reused one gathers afresh.
  void Awake() override;
  void Start() override;
  void OnTriggerEnter(Collider& other) override;

 private:
  Routine SlamCR();

  std::vector<Ref<Rigidbody>> rigidbodies;
  float damage_ = 0.f;
  bool gathering_ = true;
};

}  // namespace ih
