#pragma once
// The projectile every gun in the game fires, enemy guns included: it flies straight along its forward
// direction and speeds up, hits what enters its trigger and explodes, or vanishes beyond its range.
#include <string>

#include "engine/core/Component.h"
#include "engine/math/Vector.h"
#include "engine/routine/Routine.h"
#include "game/GameSounds.h"
#include "game/ParticleManager.h"

namespace ih {

class Collider;
class ExplosionEffect;
class Rigidbody;
class Warrior;

class Bullet : public Behaviour {
 public:
  static constexpr float kExplodeAfter = 3.f;
  static constexpr float kTrailSeconds = 1.f;
  static constexpr float kBlastSeconds = 3.f;

  Ref<ExplosionEffect> explosionEffectTemplate;  // none: no area damage
  float explodeDamage = 1.f;                    // the blast's damage
  ParticleType explosionParticleType = ParticleType::BloodExplosion;
  float damage = 1.f;          // to what it hits directly
  float speed = 1.f;           // units per second; the shooter's speed is added at launch
  float incrementSpeed = 1.f;  // units per second per second
  bool friendlyFire = false;   // false: objects with the shooter's tag are passed through
  std::string ownerTag;        // the shooter's side, set at launch

  // Launch from where the template was placed (under a barrel): the shooter is remembered, the bullet
  // leaves its parent and explodes by itself after 3 s unless something happens first. `_range` 0 or
  // less flies without limit.
  virtual void Init(Vector3 _startVelocity, float _range, const std::string& _ownerTag);
  void FixedUpdate() override;
  void OnTriggerEnter(Collider& other) override;
  // Blast, trail and effect, then the bullet goes. Once: later calls do nothing.
  virtual void Explode();
  // What the gun that fires it sounds like.
  virtual GameSound fireSound() const { return GameSound::ShotGun; }

  float currentRange() const { return range; }
  Vector3 launchPosition() const { return startPosition; }
  // Exploded or vanished: it acts no more and goes at the end of the frame.
  bool spent() const { return spent_; }

 protected:
  // The common part of a launch: owner, body and tag.
  void TakeOwner(const std::string& _ownerTag);
  // Leaves the barrel for the scene root and remembers where it started.
  void Detach();
  // `seconds` later Explode() runs, if the bullet is still there.
  Routine ExplodeAfterCR(float seconds);
  // Moves `distance` along `direction` (a unit vector); false when that took it beyond its range (it
  // is then on its way out without exploding).
  bool Advance(Vector3 direction, float distance);
  // The hit rules shared by every projectile that hits on contact.
  void HandleHit(Collider& other);
  void ExplodeWith(float blastDamage);
  // Gone without exploding.
  void Vanish();

  Ref<Rigidbody> rBody;
  Ref<Warrior> ownerWarrior;  // the combatant among its ancestors at launch
  float range = 0.f;
  Vector3 startPosition;

 private:
  bool spent_ = false;
};

}  // namespace ih
