#pragma once
// The area blast of an explosion: every rigid body that enters its volume during the first 0.05 s is
// thrown up, spun and hit once with the full damage. Its reach is the size of its trigger; nothing falls
// off with distance.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/routine/Routine.h"

namespace ih {

class Collider;
class Rigidbody;

class ExplosionEffect : public Behaviour {
 public:
  static constexpr float kGatherSeconds = 0.05f;
  static constexpr float kUpKick = 5.f;
  static constexpr float kSpinKick = 3.f;

  Ref<Collider> triggerCollider;

  void Init(float _damage, const std::string& _ownerTag);
  // The blast is timed from creation, not from the first frame.
  void Awake() override;
  void OnTriggerEnter(Collider& other) override;

  float currentDamage() const { return damage; }
  const std::string& currentOwnerTag() const { return ownerTag; }

 private:
  Routine BlastCR();

  std::vector<Ref<Rigidbody>> rigidbodies;
  float damage = 0.f;
  std::string ownerTag;
  bool gathering_ = true;
};

}  // namespace ih
