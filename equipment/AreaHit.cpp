/*
 * Collects bodies in a list the caller owns, then kicks and damages them in one pass. Catch
 * refuses duplicates, so a body is thrown once per gathering.
 */
#include "equipment/AreaHit.h"

#include <algorithm>

#include "engine/math/Random.h"
#include "engine/physics/Rigidbody.h"
#include "vehicle/Health.h"

namespace ih::area_hit {

void Catch(std::vector<Ref<Rigidbody>>& caught, Rigidbody* body) {
  if (std::any_of(caught.begin(), caught.end(), [body](const Ref<Rigidbody>& r) { return r.get() == body; })) return;
  caught.emplace_back(body);
}

void ThrowAndHit(std::vector<Ref<Rigidbody>>& caught, float upKick, float spinKick, float damage) {
  for (const Ref<Rigidbody>& body : caught) {
    if (!body) continue;
    Vector3 v = body->velocity();
    // Adds to the present velocity, so sideways motion is kept.
    v.y += upKick;
    body->set_velocity(v);
    Vector3 w = body->angularVelocity();
    w.x += Random::Range(-spinKick, spinKick);
    w.z += Random::Range(-spinKick, spinKick);
    body->set_angularVelocity(w);
    // The velocity is read back after the kick, so Health sees the throw.
    if (Health* health = body->GetComponent<Health>()) health->Hit(body->velocity(), damage);
  }
  caught.clear();
}

}  // namespace ih::area_hit
