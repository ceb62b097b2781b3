/*
 * Turns a touch by a collider tagged "Player" into one explosion: an effect, a blast object if a
 * template is set, and the end of the mine.
 */
#include "equipment/GroundMine.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/Instantiate.h"
#include "engine/reflect/TypeRegistry.h"
#include "equipment/ExplosionEffect.h"
#include "game/ParticleManager.h"

namespace ih {

IH_COMPONENT(GroundMine, Behaviour) {
  t.Field("explosionEffectTemplate", &GroundMine::explosionEffectTemplate);
  t.Method("Explode", &GroundMine::Explode);
}

void GroundMine::OnTriggerEnter(Collider& other) {
  if (other.gameObject().CompareTag("Player")) Explode();
}

void GroundMine::Explode() {
  if (exploded_) return;
  // Set before anything is spawned, so a second touch in the same frame makes no second blast.
  exploded_ = true;
  const Vector3 at = transform().position();
  ParticleManager::Play(ParticleType::BigExplosion, at);
  // The blast keeps its defaults: no damage and no side, so it only throws things about.
  if (explosionEffectTemplate) {
    ExplosionEffect* blast = Instantiate(*explosionEffectTemplate, at, Quaternion::identity());
    // The blast is an object of its own, so it outlives the mine.
    Destroy(&blast->gameObject(), kBlastSeconds);
  }
  Destroy(&gameObject());
}

}  // namespace ih
