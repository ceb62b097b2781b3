#include "enemies/HitToGround.h"

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "equipment/AreaHit.h"

namespace ih {

IH_COMPONENT(HitToGround, Behaviour) {
  t.Field("decalParticle", &HitToGround::decalParticle);
  t.Field("triggerCollider", &HitToGround::triggerCollider);
}

void HitToGround::Init(float _damage) { damage_ = _damage; }

void HitToGround::Awake() {
  rigidbodies.clear();
  damage_ = 0.f;
  gathering_ = true;
}

void HitToGround::Start() {
  if (decalParticle) decalParticle->SetActive(true);
  StartCoroutine(SlamCR());
}

void HitToGround::OnTriggerEnter(Collider& other) {
  if (!gathering_ || other.CompareTag("Player")) return;
  Rigidbody* body = other.attachedRigidbody();
  // The landing car's own untagged parts (its bullbar, its wheels' colliders) belong to its body too.
  if (!body || body->CompareTag("Player")) return;
  area_hit::Catch(rigidbodies, body);  // once per body, whatever its colliders do
}

Routine HitToGround::SlamCR() {
  co_await Wait::Seconds(kGatherSeconds);
  gathering_ = false;
  if (triggerCollider) triggerCollider->set_enabled(false);
  area_hit::ThrowAndHit(rigidbodies, kUpKick, kSpinKick, damage_);
  co_await Wait::Seconds(kLifeSeconds);
  Destroy(&gameObject());
}

}  // namespace ih
