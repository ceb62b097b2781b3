/*
 * Forwards the static physics calls to the PhysicsSystem of the current world and turns its raw
 * hits into RaycastHits and Colliders. Each query goes through ForQuery, which brings in pending
 * colliders first, then fills a local hit or one of the system's scratch vectors and copies the
 * result out. With no current system the setters do nothing, the queries find nothing and the
 * getters return fixed defaults.
 */
#include "engine/physics/Physics.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"

namespace ih {
namespace {

// Queries see colliders added since the last step too.
PhysicsSystem* ForQuery() {
  PhysicsSystem* s = PhysicsSystem::Current();
  if (s) s->FlushPending();
  return s;
}

RaycastHit ToHit(const ShapeHit& h) {
  RaycastHit r;
  r.point = h.point;
  r.normal = h.normal;
  r.distance = h.distance;
  // The user pointer must have been stored as a Collider*, since a cast from void* does not adjust
  // the address for a derived class.
  r.collider = static_cast<Collider*>(h.user);
  return r;
}

// Keeps the bit pattern, so a mask of -1 becomes 0xFFFFFFFF and selects all 32 bits.
uint32_t Mask(int layerMask) { return uint32_t(layerMask); }

}  // namespace

Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }

Transform* RaycastHit::transform() const {
  if (!collider) return nullptr;
  Rigidbody* rb = collider->attachedRigidbody();
  return rb ? &rb->transform() : &collider->transform();
}

// Names the object that carries the collider, while transform() prefers the body, so the two
// differ when the collider sits on a child of the body. Both need a non-null collider unless a
// body is set for transform().
GameObject& Collision::gameObject() const { return collider->gameObject(); }

Transform& Collision::transform() const { return rigidbody ? rigidbody->transform() : collider->transform(); }

Vector3 Physics::gravity() {
  PhysicsSystem* s = PhysicsSystem::Current();
  return s ? s->physics().Gravity() : Vector3{0, -9.81f, 0};
}

void Physics::set_gravity(Vector3 g) {
  if (PhysicsSystem* s = PhysicsSystem::Current()) s->physics().SetGravity(g);
}

bool Physics::queriesHitTriggers() {
  PhysicsSystem* s = PhysicsSystem::Current();
  return s && s->physics().QueriesHitTriggers();
}

void Physics::set_queriesHitTriggers(bool hit) {
  if (PhysicsSystem* s = PhysicsSystem::Current()) s->physics().SetQueriesHitTriggers(hit);
}

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  // The world stores whether two layers collide, the opposite of `ignore`, hence the negation here
  // and in the getter.
  if (PhysicsSystem* s = PhysicsSystem::Current()) s->physics().SetLayerCollision(layerA, layerB, !ignore);
}

bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) {
  PhysicsSystem* s = PhysicsSystem::Current();
  if (!s) return false;
  // Layers outside the matrix are reported and answered with false, the same answer as for a pair
  // that does collide.
  if (layerA < 0 || layerA >= kPhysicsLayerCount || layerB < 0 || layerB >= kPhysicsLayerCount) {
    Log::Error(Str("Physics::GetIgnoreLayerCollision: layers must be 0..31, got ", layerA, " and ", layerB));
    return false;
  }
  return !s->physics().LayersCollide(layerA, layerB);
}

void Physics::SyncTransforms() {
  if (PhysicsSystem* s = PhysicsSystem::Current()) s->SyncTransforms();
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask) {
  RaycastHit hit;
  return Raycast(origin, direction, hit, maxDistance, layerMask);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance, int layerMask) {
  PhysicsSystem* s = ForQuery();
  ShapeHit h;
  // hitInfo is written only on a hit; after a miss it still holds what the caller put there.
  if (!s || !s->physics().Raycast(origin, direction, maxDistance, Mask(layerMask), h)) return false;
  hitInfo = ToHit(h);
  return true;
}

std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask) {
  std::vector<RaycastHit> out;
  PhysicsSystem* s = ForQuery();
  if (!s) return out;
  // The scratch vector belongs to the system and is shared with RaycastNonAlloc, so the hits are
  // copied out before returning rather than handed on by reference.
  std::vector<ShapeHit>& hits = s->hitScratch();
  s->physics().RaycastAll(origin, direction, maxDistance, Mask(layerMask), hits);
  out.reserve(hits.size());
  for (const ShapeHit& h : hits) out.push_back(ToHit(h));
  return out;
}

int Physics::RaycastNonAlloc(Vector3 origin, Vector3 direction, std::span<RaycastHit> results, float maxDistance,
                             int layerMask) {
  PhysicsSystem* s = ForQuery();
  if (!s) return 0;
  std::vector<ShapeHit>& hits = s->hitScratch();
  s->physics().RaycastAll(origin, direction, maxDistance, Mask(layerMask), hits);
  // All hits are gathered first and then cut to the span: with 5 hits and room for 3, the first 3
  // are written and 3 is returned. Entries past the returned count keep their old values.
  size_t n = std::min(hits.size(), results.size());
  for (size_t i = 0; i < n; ++i) results[i] = ToHit(hits[i]);
  return int(n);
}

bool Physics::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hitInfo, float maxDistance,
                         int layerMask) {
  PhysicsSystem* s = ForQuery();
  ShapeHit h;
  if (!s || !s->physics().SphereCast(origin, radius, direction, maxDistance, Mask(layerMask), h)) return false;
  hitInfo = ToHit(h);
  return true;
}

std::vector<Collider*> Physics::OverlapSphere(Vector3 center, float radius, int layerMask) {
  std::vector<Collider*> out;
  OverlapSphere(center, radius, out, layerMask);
  return out;
}

int Physics::OverlapSphere(Vector3 center, float radius, std::vector<Collider*>& results, int layerMask) {
  // Clearing comes before the system check, so the caller gets an empty list, not stale colliders,
  // when there is no world to query.
  results.clear();
  PhysicsSystem* s = ForQuery();
  if (!s) return 0;
  std::vector<void*>& users = s->userScratch();
  s->physics().OverlapSphere(center, radius, Mask(layerMask), users);
  for (void* u : users) results.push_back(static_cast<Collider*>(u));
  return int(results.size());
}

int Physics::OverlapSphereNonAlloc(Vector3 center, float radius, std::span<Collider*> results, int layerMask) {
  PhysicsSystem* s = ForQuery();
  if (!s) return 0;
  std::vector<void*>& users = s->userScratch();
  s->physics().OverlapSphere(center, radius, Mask(layerMask), users);
  size_t n = std::min(users.size(), results.size());
  for (size_t i = 0; i < n; ++i) results[i] = static_cast<Collider*>(users[i]);
  return int(n);
}

}  // namespace ih
