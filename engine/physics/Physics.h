#pragma once
// The scene-level physics API game code calls: queries, gravity, the layer collision matrix, and the
// records handed to contact callbacks. Everything works on the current world's PhysicsSystem.
#include <span>
#include <string>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/math/Mathf.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/Ray.h"

namespace ih {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct RaycastHit {
  Vector3 point;
  Vector3 normal;
  float distance = 0.f;
  Collider* collider = nullptr;
  Rigidbody* rigidbody() const;  // the collider's attached body, may be null
  // The body's transform when there is a body, else the collider's.
  Transform* transform() const;
};

struct ContactPoint {
  Vector3 point;
  Vector3 normal;  // from the other collider towards the one receiving the callback
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

// A few contact points held by value, so a Collision can be copied.
class ContactList {
 public:
  static constexpr int kCapacity = 4;
  const ContactPoint* begin() const { return items_; }
  const ContactPoint* end() const { return items_ + count_; }
  size_t size() const { return size_t(count_); }
  bool empty() const { return count_ == 0; }
  const ContactPoint& operator[](size_t i) const { return items_[i]; }
  void Add(const ContactPoint& p) {
    if (count_ < kCapacity) items_[count_++] = p;
  }

 private:
  ContactPoint items_[kCapacity];
  int count_ = 0;
};

// What OnCollisionEnter receives. The pointers are good for the callback; keep Refs to hold on longer.
struct Collision {
  // Velocity of the other collider relative to the receiving one, at the contact, before the impact.
  Vector3 relativeVelocity;
  Collider* collider = nullptr;    // the other collider
  Rigidbody* rigidbody = nullptr;  // the other collider's body, may be null
  ContactList contacts;

  int contactCount() const { return int(contacts.size()); }
  const ContactPoint& GetContact(int i) const { return contacts[size_t(i)]; }
  GameObject& gameObject() const;
  // The other body's transform when there is one, else the other collider's.
  Transform& transform() const;
};

class Physics {
 public:
  // Layers hit when a query names none: all but "Ignore Raycast".
  static constexpr int DefaultRaycastLayers = Layers::kDefaultRaycastLayers;
  static constexpr int AllLayers = Layers::kAllLayers;

  static Vector3 gravity();
  static void set_gravity(Vector3 g);
  // Whether ray casts and overlap queries see trigger colliders (default false).
  static bool queriesHitTriggers();
  static void set_queriesHitTriggers(bool hit);

  static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layerA, int layerB);

  // Queries see bodies where the last physics step or teleport left them, plus colliders added since.
  // SyncTransforms also pushes what game code moved or changed since the last step.
  static void SyncTransforms();

  static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = Mathf::Infinity,
                      int layerMask = DefaultRaycastLayers);
  static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance = Mathf::Infinity,
                      int layerMask = DefaultRaycastLayers);
  static bool Raycast(const Ray& ray, RaycastHit& hitInfo, float maxDistance = Mathf::Infinity,
                      int layerMask = DefaultRaycastLayers) {
    return Raycast(ray.origin, ray.direction, hitInfo, maxDistance, layerMask);
  }
  static bool Raycast(const Ray& ray, float maxDistance = Mathf::Infinity, int layerMask = DefaultRaycastLayers) {
    return Raycast(ray.origin, ray.direction, maxDistance, layerMask);
  }
  // Nearest first.
  static std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance = Mathf::Infinity,
                                            int layerMask = DefaultRaycastLayers);
  // The nearest results.size() hits, nearest first, without allocating. Returns how many were written.
  static int RaycastNonAlloc(Vector3 origin, Vector3 direction, std::span<RaycastHit> results,
                             float maxDistance = Mathf::Infinity, int layerMask = DefaultRaycastLayers);
  static bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hitInfo,
                         float maxDistance = Mathf::Infinity, int layerMask = DefaultRaycastLayers);

  // Each collider touching the sphere once, in a stable order.
  static std::vector<Collider*> OverlapSphere(Vector3 center, float radius, int layerMask = AllLayers);
  // Fills `results` (cleared first); allocates only when it outgrows its capacity.
  static int OverlapSphere(Vector3 center, float radius, std::vector<Collider*>& results, int layerMask = AllLayers);
  // Writes at most results.size() colliders. Returns how many were written.
  static int OverlapSphereNonAlloc(Vector3 center, float radius, std::span<Collider*> results,
                                   int layerMask = AllLayers);
};

}  // namespace ih
