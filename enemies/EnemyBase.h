#pragma once
// The common part of every enemy: what it drops, what kind of target it goes after, its state, the
// group that spawned it, the 0.3 s targeting routine, health routing and death bookkeeping.
// Soldiers and mechs derive from it; an enemy vehicle carries a plain one beside its Vehicle.
#include <vector>

#include "engine/core/Transform.h"
#include "engine/math/Vector.h"
#include "engine/routine/Routine.h"
#include "vehicle/Warrior.h"

namespace ih {

class Collider;
class EnemyBehaviourBase;
class Health;
class RefNavAgent;
class Rigidbody;
struct AttackWaveGroup;

enum class EnemyType : int {
  None = 0,
  Character = 1,
  Vehicle = 2,  // hits go to the Vehicle component on the same object
  Mech = 3,
  Boss = 4,
};

enum class EnemyState : int {
  None = 0,  // inert: before its start, while jumping onto a vehicle, after the player won
  Dead = 1,
  Chase = 2,
  Look = 3,
  Win = 4,  // the player lost
};

enum class EnemyAttackType : int {
  All = 0,          // walls, turrets, the headquarters and the player's vehicle
  Player = 1,
  HQ = 2,           // no candidate: always the game manager fallback
  Walls = 3,
  Turrets = 4,
  PlayerAndHQ = 5,
};

class EnemyBase : public Warrior {
 public:
  static constexpr float kTargetingInterval = 0.3f;
  static constexpr float kDropMinRange = 1.f;
  static constexpr float kDropMaxRange = 4.f;

  int gold = 1;  // gold collectables dropped at death
  int xp = 1;    // experience collectables dropped at death
  EnemyAttackType attackType = EnemyAttackType::All;
  EnemyType enemyType = EnemyType::None;
  EnemyState state = EnemyState::None;
  Ref<Health> health;  // found at start
  std::vector<Ref<EnemyBehaviourBase>> behaviours;  // collected at start
  // Set by the group that spawned it. The level checks it against its own groups before using it.
  AttackWaveGroup* onwerAttackWaveGroup = nullptr;
  Ref<RefNavAgent> refNavAgent;  // made and destroyed by the subclasses
  Ref<Transform> attackTarget;   // rewritten by the targeting routine

  // The start step: behaviours collected and initialised, health routed, targeting started (its first
  // pass runs before this returns).
  void Start() override;
  // Never null while a game manager exists: the manager's node is the fallback.
  virtual Transform* GetTarget();
  virtual void Win();
  // `_velocity` is the killing hit's; subclasses add it to their body. Ignored once dead.
  virtual void Die(Vector3 _velocity);
  // The navigation proxy goes first (the reference then reads empty), then the enemy's object.
  virtual void SelfDestroy();
  virtual void HealthListener(Vector3 _hitVelocity, bool _dead);

 protected:
  static constexpr float kSinkDelay = 3.f;     // seconds a dead body lies before it sinks
  static constexpr float kSinkDepth = 1.f;     // units it sinks
  static constexpr float kSinkSeconds = 1.f;

  Routine TargetingCR();
  void DropCollectables();

  // The work behind the walking kinds' own virtual names (GenerateRefNavAgent, destroyRefNavAgent,
  // SetActiveBehavioursState, DisappearCR), kept here once for soldiers and mechs alike.
  // A proxy at the enemy's position running at `agentSpeed`; null when the scene has no navigation.
  RefNavAgent* MakeRefNavAgent(float agentSpeed);
  void RemoveRefNavAgent();
  void SetBehavioursActive(EnemyBehaviourBase* _excludeBehaviour, bool _state);
  void UpdateBehaviours();
  void DestroyBehaviours();
  // Lies still, loses its body and collider, sinks and is removed. The references are the caller's
  // members, read when each step comes (a routine ends with its behaviour, so they outlive it).
  Routine SinkAndRemoveCR(Ref<Rigidbody>& body, Ref<Collider>& collider);
};

}  // namespace ih
