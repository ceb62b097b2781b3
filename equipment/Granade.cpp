/*
 * Throws the grenade with a fixed velocity and leaves the rest to physics and a timed explosion.
 */
#include "equipment/Granade.h"

#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(Granade, Bullet) {}

void Granade::Init(Vector3 _startVelocity, float _range, const std::string& _ownerTag) {
  (void)_startVelocity;
  (void)_range;
  TakeOwner(_ownerTag);
  // Adds 15 upwards to 10 along the facing, replacing any earlier velocity.
  if (rBody) rBody->set_velocity(transform().forward() * kThrowForward + Vector3{0.f, kThrowUp, 0.f});
  Detach();
  StartCoroutine(ExplodeAfterCR(kExplodeAfter));
}

void Granade::Explode() { ExplodeWith(damage); }

}  // namespace ih
