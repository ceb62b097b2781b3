/*
 * Gathers the rigid bodies that touch a trigger during a short window, then throws and hits them
 * together. Awake empties the state and starts the clock, so Init has to come after it and before
 * the window closes.
 */
#include "equipment/ExplosionEffect.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "equipment/AreaHit.h"

namespace ih {

IH_COMPONENT(ExplosionEffect, Behaviour) { t.Field("triggerCollider", &ExplosionEffect::triggerCollider); }

void ExplosionEffect::Init(float _damage, const std::string& _ownerTag) {
  damage = _damage;
  ownerTag = _ownerTag;
}

void ExplosionEffect::Awake() {
  // Blasts come from a pool: a reused one gathers afresh.
  rigidbodies.clear();
  damage = 0.f;
  ownerTag.clear();
  gathering_ = true;
  StartCoroutine(BlastCR());
}

void ExplosionEffect::OnTriggerEnter(Collider& other) {
  if (!gathering_) return;
  Rigidbody* body = other.attachedRigidbody();
  // The body's tag decides, not the collider's, so an untagged part of a body on the owner's side
  // is spared too.
  if (!body || body->CompareTag(ownerTag)) return;
  area_hit::Catch(rigidbodies, body);  // once per body, whatever its colliders do
}

Routine ExplosionEffect::BlastCR() {
  co_await Wait::Seconds(kGatherSeconds);
  gathering_ = false;
  if (triggerCollider) triggerCollider->set_enabled(false);
  area_hit::ThrowAndHit(rigidbodies, kUpKick, kSpinKick, damage);
}

}  // namespace ih
