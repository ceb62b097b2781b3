#include "equipment/LandMine.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/Instantiate.h"
#include "engine/reflect/TypeRegistry.h"
#include "equipment/ExplosionEffect.h"
#include "game/ParticleManager.h"
#include "vehicle/Warrior.h"

namespace ih {

IH_COMPONENT(LandMine, Behaviour) {
  t.Field("explosionEffectTemplate", &LandMine::explosionEffectTemplate);
  t.Method("Explode", &LandMine::Explode);
}

namespace {

// Levels tag their ground rather than give it a layer of its own; without a "Ground" layer the nearest
// solid collider tagged "Ground" below counts.
bool GroundBelow(Vector3 from, int groundMask, Vector3& point) {
  RaycastHit hit;
  if (groundMask != 0) {
    if (!Physics::Raycast(from, Vector3::down(), hit, LandMine::kGroundRay, groundMask)) return false;
    point = hit.point;
    return true;
  }
  for (const RaycastHit& h : Physics::RaycastAll(from, Vector3::down(), LandMine::kGroundRay)) {
    if (h.collider && h.collider->gameObject().CompareTag("Ground")) {
      point = h.point;
      return true;
    }
  }
  return false;
}

}  // namespace

void LandMine::Land(Warrior* _ownerWarrior, float _damage) {
  gorundLayerIndex = Layers::GetMask({"Ground"});
  ownerWarrior = _ownerWarrior;
  damage = _damage;
  transform().SetParent(nullptr, true);
  transform().set_rotation(Quaternion::identity());
  Vector3 point;
  if (GroundBelow(transform().position(), gorundLayerIndex, point)) transform().set_position(point);
}

void LandMine::OnTriggerEnter(Collider& other) {
  if (exploded_) return;
  // The car that laid it is over it at once; that first touch only releases it.
  if (ownerWarrior && other.gameObject().GetComponentInParent<Warrior>() == ownerWarrior.get()) {
    ownerWarrior = nullptr;
    return;
  }
  if (other.gameObject().CompareTag("Enemy")) Explode();
}

void LandMine::Explode() {
  if (exploded_) return;
  exploded_ = true;
  const Vector3 at = transform().position();
  ParticleManager::Play(ParticleType::BigExplosion, at);
  if (explosionEffectTemplate) {
    ExplosionEffect* blast = Instantiate(*explosionEffectTemplate, at, Quaternion::identity());
    blast->Init(damage, "Player");
    Destroy(&blast->gameObject(), kBlastSeconds);
  }
  Destroy(&gameObject());
}

}  // namespace ih
