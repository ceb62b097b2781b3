#pragma once
// A foot soldier: a physical body that runs after its navigation proxy towards its target, stops at a
// distance, turns to the target and lets its behaviours act. Killed, it goes limp, sinks and is removed.
#include "enemies/EnemyBase.h"

namespace ih {

class Animator;
class Collider;
class Rigidbody;
class SkinnedMeshRenderer;

class EnemyCharacter : public EnemyBase {
 public:
  static constexpr float kArrivedDistance = 0.5f;
  static constexpr float kBodySpeedFactor = 1.05f;
  static constexpr float kTurnGain = 0.2f;
  static constexpr float kLookDamping = 0.3f;
  static constexpr float kOverkillEnergy = -5.f;
  static constexpr int kOverkillLayer = 9;

  float startingDistance = 10.f;  // a standing soldier chases again beyond this flat distance
  float stoppingDistance = 5.f;   // its destination lies this far from the target
  float speed = 5.f;              // the agent's; the body runs at 1.05 times this
  Ref<ih::Animator> animator;
  Ref<Rigidbody> rBody;
  Ref<Collider> bodyCollider;
  Ref<ih::SkinnedMeshRenderer> skinnedMeshRenderer;  // recoloured at death

  // The creation step.
  void Awake() override;
  void Start() override;
  void Die(Vector3 _velocity) override;

  virtual void GenerateRefNavAgent();
  virtual void destroyRefNavAgent();
  void FixedUpdate() override;
  virtual void SetActiveBehavioursState(EnemyBehaviourBase* _excludeBehaviour, bool _state);
  virtual Routine DisappearCR();

 protected:
  void Turn(Vector3 towards);
  void SetSpeedParameter(float value);
};

}  // namespace ih
