#pragma once
// A walking mech: it picks a spot beside its target, walks there at a speed it eases into, stops on
// the spot when the target comes close, and turns its upper body to the target all the while. Killed,
// its pieces fly off and the hull sinks.
#include <vector>

#include "enemies/EnemyBase.h"

namespace ih {

class Animator;
class Collider;
class Rigidbody;
class SkinnedMeshRenderer;

class EnemyMech : public EnemyBase {
 public:
  static constexpr float kArrivedDistance = 0.5f;
  static constexpr float kAgentRadius = 3.f;
  static constexpr float kAcceleration = 3.f;  // walking speed per second
  static constexpr float kBodySpeedFactor = 1.05f;
  static constexpr float kTurnGain = 0.01f;    // per unit of walking speed
  static constexpr float kAnimationRatePerSpeed = 0.35f;

  float startingDistance = 10.f;  // beyond this flat distance it chases, with a new destination
  float stoppingDistance = 5.f;   // closer than this it stops where it stands
  float speed = 5.f;              // agent speed and top walking speed
  Ref<ih::Animator> animator;
  Ref<Rigidbody> rBody;
  Ref<Collider> bodyCollider;
  std::vector<Ref<SkinnedMeshRenderer>> skinnedMeshRenderers;
  Ref<Transform> topBody;  // faces the target

  void Awake() override;
  void Start() override;
  void Die(Vector3 _velocity) override;

  virtual void GenerateRefNavAgent();
  virtual void destroyRefNavAgent();
  void FixedUpdate() override;
  virtual void SetActiveBehavioursState(EnemyBehaviourBase* _excludeBehaviour, bool _state);
  virtual Routine DisappearCR();

  float walkingSpeed() const { return currentSpeed; }
  bool hasDestination() const { return positionFound; }
  Vector3 destination() const { return locatedPosition; }

 private:
  bool positionFound = false;
  Vector3 locatedPosition;
  float currentSpeed = 0.f;
};

}  // namespace ih
