#include "enemies/HitToGround.h"

#include <algorithm>

#include "engine/math/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "vehicle/Health.h"

namespace ih {

IH_COMPONENT(HitToGround, Behaviour) {
  t.Field("decalParticle", &HitToGround::decalParticle);
  t.Field("triggerCollider", &HitToGround::triggerCollider);
}

void HitToGround::Init(float _damage) { damage_ = _damage; }

void HitToGround::Start() {
  if (decalParticle) decalParticle->SetActive(true);
  StartCoroutine(SlamCR());
}

void HitToGround::OnTriggerEnter(Collider& other) {
  if (!gathering_ || other.CompareTag("Player")) return;
  Rigidbody* body = other.attachedRigidbody();
  // The landing car's own untagged parts (its bullbar, its wheels' colliders) belong to its body too.
  if (!body || body->CompareTag("Player")) return;
  // A body with several colliders, or one that leaves and comes back, is thrown once.
  if (std::any_of(rigidbodies.begin(), rigidbodies.end(), [body](const Ref<Rigidbody>& r) { return r.get() == body; }))
    return;
  rigidbodies.emplace_back(body);
}

Routine HitToGround::SlamCR() {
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
    if (Health* health = body->GetComponent<Health>()) health->Hit(body->velocity(), damage_);
  }
  rigidbodies.clear();
  co_await Wait::Seconds(kLifeSeconds);
  Destroy(&gameObject());
}

}  // namespace ih
