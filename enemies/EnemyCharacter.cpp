/*
 * Runs a body after a navigation proxy by copying only the proxy's direction. Start makes the
 * proxy and enters Chase; from then on FixedUpdate sends the proxy to a point on a circle round
 * the target, switches between Chase and Look by distance, sets the body's velocity and updates
 * the behaviours last. Die takes away the behaviours and the proxy, then leaves the loosened body
 * to physics and the sinking routine.
 */
#include "enemies/EnemyCharacter.h"

#include "arcade/base/SceneObjectExtensions.h"
#include "arcade/base/VectorExtensions.h"
#include "enemies/EnemyMotion.h"
#include "enemies/RefNavAgent.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "game/ParticleManager.h"
#include "vehicle/Health.h"

namespace ih {

using namespace enemy_motion;

IH_COMPONENT(EnemyCharacter, EnemyBase) {
  t.Field("startingDistance", &EnemyCharacter::startingDistance);
  t.Field("stoppingDistance", &EnemyCharacter::stoppingDistance);
  t.Field("speed", &EnemyCharacter::speed);
}

void EnemyCharacter::Awake() {
  animator = GetComponent<Animator>();
  rBody = GetComponent<Rigidbody>();
  bodyCollider = GetComponent<Collider>();
  skinnedMeshRenderer = GetComponentInChildren<SkinnedMeshRenderer>();
}

void EnemyCharacter::Start() {
  EnemyBase::Start();
  GenerateRefNavAgent();
  state = EnemyState::Chase;
}

void EnemyCharacter::GenerateRefNavAgent() { MakeRefNavAgent(speed); }

void EnemyCharacter::destroyRefNavAgent() { RemoveRefNavAgent(); }

void EnemyCharacter::SetActiveBehavioursState(EnemyBehaviourBase* _excludeBehaviour, bool _state) {
  SetBehavioursActive(_excludeBehaviour, _state);
}

void EnemyCharacter::SetSpeedParameter(float value) {
  if (animator) animator->SetFloat("Speed", value);
}

// Sets a yaw rate proportional to the heading error, so the turn slows as it nears its goal. The
// error takes the short way round: facing 350 and wanting 10 gives -340, wrapped to 20, and a rate
// of 0.2 * 20 = 4. Spin about x and z is kept.
void EnemyCharacter::Turn(Vector3 towards) {
  if (!rBody) return;
  Vector3 flat = FlatDirection(transform().position(), towards);
  if (flat == Vector3::zero()) return;  // on the spot: no heading to turn to
  float error = HeadingError(HeadingOf(flat), transform().eulerAngles().y);
  Vector3 w = rBody->angularVelocity();
  rBody->set_angularVelocity({w.x, kTurnGain * error, w.z});
}

void EnemyCharacter::FixedUpdate() {
  // In another state, or without a target, the whole step is skipped, behaviours included.
  if ((state != EnemyState::Chase && state != EnemyState::Look) || !attackTarget) return;
  Vector3 t = attackTarget->position();
  Vector3 e = transform().position();
  float angle = std::atan2(e.z - t.z, e.x - t.x);
  // The angle runs from the target to the soldier, so this is the circle's point nearest to him.
  // With the target at (0, 0), the soldier at (12, 0) and a stopping distance of 5 it is (5, 0). A
  // chasing soldier inside the circle is sent outwards.
  Vector3 d{t.x + std::cos(angle) * stoppingDistance, 0.f, t.z + std::sin(angle) * stoppingDistance};
  // Without a proxy (no navigation in the scene) the soldier runs straight for its destination.
  Vector3 a = refNavAgent ? refNavAgent->Position() : d;
  d.y = a.y;
  if (refNavAgent) refNavAgent->SetDestination(d);
  float b = VectorExtensions::DistanceXZ(d, e);
  float c = VectorExtensions::DistanceXZ(t, e);

  bool chase;
  // Two thresholds keep the state from flickering. With the default distances he stops about 5
  // from the target, give or take 0.5, and runs again only once it is more than 10 away.
  if (b < kArrivedDistance && state == EnemyState::Chase) {
    state = EnemyState::Look;
    chase = false;
  } else if (state == EnemyState::Chase) {
    chase = true;
  } else if (c > startingDistance) {
    state = EnemyState::Chase;
    chase = true;
  } else {
    chase = false;
  }

  if (rBody) {
    Vector3 v = rBody->velocity();
    if (chase) {
      SetSpeedParameter(1.f);
      Turn(a);
      Vector3 run = FlatDirection(e, a) * (speed * kBodySpeedFactor);
      // The vertical speed is kept so that falling goes on undisturbed. At speed 5 the body runs
      // at 5.25 and can catch up with its proxy.
      rBody->set_velocity({run.x, v.y, run.z});
    } else {
      SetSpeedParameter(0.f);
      Turn(t);
      // Sheds 30 percent of the velocity each step, so 5 becomes 3.5 and then 2.45.
      rBody->set_velocity(v + (Vector3::zero() - v) * kLookDamping);
    }
  }
  UpdateBehaviours();
}

void EnemyCharacter::Die(Vector3 _velocity) {
  if (state == EnemyState::Dead) return;
  EnemyBase::Die(_velocity);
  if (animator) animator->speed = 0.f;
  DestroyBehaviours();

  // A flash still running from an earlier hit would put the living colours back over the dead ones.
  if (impactRoutine.running()) StopCoroutine(impactRoutine);
  Renderer* body = skinnedMeshRenderer ? static_cast<Renderer*>(skinnedMeshRenderer.get())
                                       : GetComponentInChildren<Renderer>();
  // An energy of -6 counts as overkill, while -3 gives the ordinary grey body, as does a missing
  // health.
  bool overkill = health && health->currentEnergy < kOverkillEnergy;
  if (overkill) {
    SceneObjectExtensions::SetRecursiveLayer(gameObject(), kOverkillLayer);
    if (body && body->material()) body->material()->color = Color{0.f, 0.f, 0.f, 1.f};
    ParticleManager::Play(ParticleType::BloodExplosion, transform().position() + Vector3::up(), 0.f);
  } else if (body && body->material()) {
    body->material()->color = Color{0.5f, 0.5f, 0.5f, 1.f};
  }

  transform().SetParent(nullptr, true);
  destroyRefNavAgent();
  if (rBody) {
    rBody->constraints = RigidbodyConstraints::None;
    // The blow is added to the present velocity, so a running soldier keeps his momentum as he
    // falls.
    rBody->set_velocity(rBody->velocity() + _velocity);
    SetSpeedParameter(0.f);
  }
  // A soldier killed while riding the car gave up his body for the ride; he sinks away all the same.
  StartCoroutine(DisappearCR());
}

Routine EnemyCharacter::DisappearCR() { return SinkAndRemoveCR(rBody, bodyCollider); }

}  // namespace ih
