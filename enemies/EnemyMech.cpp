/*
 * Walks a body after a navigation proxy towards a spot that is kept until positionFound is
 * cleared. Each physics step picks a spot if needed, chooses the state by distance, steers with
 * the current walking speed and only then eases that speed, so a change is felt in the next step.
 * Die sheds the visible parts as separate bodies before the hull is loosened and sinks.
 */
#include "enemies/EnemyMech.h"

#include "arcade/base/VectorExtensions.h"
#include "enemies/EnemyMotion.h"
#include "enemies/RefNavAgent.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Renderer.h"

namespace ih {

using namespace enemy_motion;

IH_COMPONENT(EnemyMech, EnemyBase) {
  t.Field("startingDistance", &EnemyMech::startingDistance);
  t.Field("stoppingDistance", &EnemyMech::stoppingDistance);
  t.Field("speed", &EnemyMech::speed);
  t.Field("topBody", &EnemyMech::topBody);
}

void EnemyMech::Awake() {
  animator = GetComponent<Animator>();
  rBody = GetComponent<Rigidbody>();
  bodyCollider = GetComponent<Collider>();
  skinnedMeshRenderers.clear();
  for (SkinnedMeshRenderer* r : GetComponentsInChildren<SkinnedMeshRenderer>()) skinnedMeshRenderers.emplace_back(r);
}

void EnemyMech::Start() {
  EnemyBase::Start();
  GenerateRefNavAgent();
  state = EnemyState::Chase;
}

void EnemyMech::GenerateRefNavAgent() {
  // No agent comes back when there is no proxy to make, and the radius is then skipped.
  if (RefNavAgent* agent = MakeRefNavAgent(speed)) agent->SetAgentRadius(kAgentRadius);
}

void EnemyMech::destroyRefNavAgent() { RemoveRefNavAgent(); }

void EnemyMech::SetActiveBehavioursState(EnemyBehaviourBase* _excludeBehaviour, bool _state) {
  SetBehavioursActive(_excludeBehaviour, _state);
}

void EnemyMech::FixedUpdate() {
  if ((state != EnemyState::Chase && state != EnemyState::Look) || !attackTarget) return;
  Vector3 t = attackTarget->position();
  Vector3 e = transform().position();
  Vector3 a = refNavAgent ? refNavAgent->Position() : e;

  if (!positionFound) {
    // The random offset of up to 1 radian, about 57 degrees, to either side keeps mechs from all
    // heading for the nearest point. With the target at (0, 0), the mech at (12, 0) and an offset
    // of 1, the spot is about (2.7, 4.2).
    float angle = std::atan2(e.z - t.z, e.x - t.x) + Random::Range(-1.f, 1.f);
    locatedPosition = {t.x + std::cos(angle) * stoppingDistance, a.y, t.z + std::sin(angle) * stoppingDistance};
    if (refNavAgent) refNavAgent->SetDestination(locatedPosition);
    positionFound = true;
  }
  // Without a proxy (no navigation in the scene) the mech walks straight for its destination.
  if (!refNavAgent) a = locatedPosition;

  float b = VectorExtensions::DistanceXZ(locatedPosition, e);
  float c = VectorExtensions::DistanceXZ(t, e);
  float wanted = 0.f;
  bool walk = false;
  // The order of the tests matters: arrival comes first, so a mech that reaches its spot looks for
  // at least one step even if the target is already far off. Between the two distances no test
  // changes the state, and the mech goes on walking or standing as before.
  if (b < kArrivedDistance && state == EnemyState::Chase) {
    state = EnemyState::Look;
  } else if (c > startingDistance) {
    state = EnemyState::Chase;
    // This happens in each step spent beyond startingDistance, so the spot is picked afresh in the
    // next one and settles only when the target is within that distance.
    positionFound = false;
    walk = true;
  } else if (c < stoppingDistance) {
    // The spot moves to the mech's own place so that the proxy is called back instead of walking
    // on. positionFound stays true, which keeps this spot until the target is far away again.
    locatedPosition = {e.x, a.y, e.z};
    if (refNavAgent) refNavAgent->SetDestination(locatedPosition);
    state = EnemyState::Look;
  } else if (state == EnemyState::Chase) {
    walk = true;
  }

  if (walk) {
    Vector3 dir = FlatDirection(e, a);
    if (rBody) {
      // Close to the proxy a small shift would swing the direction widely, so the heading is left
      // alone there.
      if (VectorExtensions::DistanceXZ(a, e) > 1.f) {
        float error = HeadingError(HeadingOf(dir), transform().eulerAngles().y);
        Vector3 w = rBody->angularVelocity();
        // Turning scales with walking speed: an error of 90 at speed 5 gives 4.5, and at speed 0
        // the hull does not turn at all.
        rBody->set_angularVelocity({w.x, error * currentSpeed * kTurnGain, w.z});
      }
      Vector3 v = rBody->velocity();
      Vector3 run = dir * (currentSpeed * kBodySpeedFactor);
      rBody->set_velocity({run.x, v.y, run.z});
    }
    wanted = speed;
  }
  // Eases both up and down at 3 per second, so going from 0 to 5 takes about 1.7 seconds.
  currentSpeed = Mathf::MoveTowards(currentSpeed, wanted, kAcceleration * Time::deltaTime());
  if (animator) animator->speed = currentSpeed * kAnimationRatePerSpeed;
  if (topBody) {
    // A target straight along +x gives an angle of 0 and so a yaw of 90. The yaw is set outright,
    // without easing.
    float yaw = 90.f - std::atan2(t.z - e.z, t.x - e.x) * kRadToDeg;
    topBody->set_rotation(Quaternion::Euler(0.f, yaw, 0.f));
  }
  UpdateBehaviours();
}

void EnemyMech::Die(Vector3 _velocity) {
  if (state == EnemyState::Dead) return;
  EnemyBase::Die(_velocity);
  DestroyBehaviours();
  if (animator) Destroy(animator.get());

  // The armour flies apart; the hull itself (with its own body and collider) sinks below.
  for (Renderer* r : GetComponentsInChildren<Renderer>()) {
    // Hidden parts do not become debris, and the mech's own object is left out because it is the
    // hull.
    if (!r->enabled() || &r->gameObject() == &gameObject()) continue;
    GameObject& piece = r->gameObject();
    // Detached first, so the piece does not sink and vanish with the hull.
    piece.transform().SetParent(nullptr, true);
    auto* hull = piece.AddComponent<MeshCollider>();
    hull->convex = true;
    if (auto* filter = piece.GetComponent<MeshFilter>()) hull->meshName = filter->mesh;
    // Only a piece that had no body of its own gets the upward kick.
    if (!piece.GetComponent<Rigidbody>()) piece.AddComponent<Rigidbody>()->set_velocity({0.f, 5.f, 0.f});
    Destroy(&piece, Random::Range(5.f, 10.f));
  }

  transform().SetParent(nullptr, true);
  destroyRefNavAgent();
  if (rBody) {
    rBody->constraints = RigidbodyConstraints::None;
    rBody->set_velocity(rBody->velocity() + _velocity);
    StartCoroutine(DisappearCR());
  }
}

Routine EnemyMech::DisappearCR() { return SinkAndRemoveCR(rBody, bodyCollider); }

}  // namespace ih
