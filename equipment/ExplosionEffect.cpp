#include "equipment/ExplosionEffect.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/math/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "vehicle/Health.h"

namespace ih {

IH_COMPONENT(ExplosionEffect, Behaviour) { t.Field("triggerCollider", &ExplosionEffect::triggerCollider); }

void ExplosionEffect::Init(float _damage, const std::string& _ownerTag) {
  damage = _damage;
  ownerTag = _ownerTag;
}

void ExplosionEffect::Awake() { StartCoroutine(BlastCR()); }

void ExplosionEffect::OnTriggerEnter(Collider& other) {
  if (!gathering_) return;
  Rigidbody* body = other.attachedRigidbody();
  if (!body || body->CompareTag(ownerTag)) return;
  // A body with several colliders, or one that leaves and comes back, is hit once.
  if (std::any_of(rigidbodies.begin(), rigidbodies.end(), [body](const Ref<Rigidbody>& r) { return r.get() == body; }))
    return;
  rigidbodies.emplace_back(body);
}

Routine ExplosionEffect::BlastCR() {
  co_await Wait::Seconds(kGatherSeconds);
  gathering_ = false;
  if (triggerCollider) triggerCollider->set_enabled(false);
  for (const Ref<Rigidbody>& body : rigidbodies) {
    if (!body) continue;
    Vector3 v = body->velocity();
    v.y += kUpKick;
    body->set_velocity(v);
    Vector3 w = body->angularVelocity();
    w.x += Random::Range(-kSpinKick, kSpinKick);
    w.z += Random::Range(-kSpinKick, kSpinKick);
    body->set_angularVelocity(w);
    if (Health* health = body->GetComponent<Health>()) health->Hit(body->velocity(), damage);
  }
  rigidbodies.clear();
}

}  // namespace ih
