// Ray casts and sphere overlaps.
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>

#include "engine/physics/PhysicsWorldImpl.h"

namespace ih {
namespace {

// Beyond this a ray only costs broadphase time; "infinite" rays are clipped to it.
constexpr float kMaxRayLength = 1e6f;

// Shared part of the ray callbacks: rejects objects by layer and kind before the exact test, and
// maps a Bullet hit back to a shape index.
struct RayFilter : btCollisionWorld::RayResultCallback {
  RayFilter(const PhysicsWorld::Impl& w, uint32_t mask) : world(w), layerMask(mask) {
    // Bullet's default ray-versus-convex cast stops within a centimetre; this one lands on the surface.
    m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return world.QueryAccepts(static_cast<const btCollisionObject*>(proxy->m_clientObject), layerMask);
  }
  int HitShape(const btCollisionWorld::LocalRayResult& r) const {
    // For a compound the triangle index carries the number of the child that was hit; -1 stands
    // for an object without parts.
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return world.ShapeOf(r.m_collisionObject, child);
  }
  static btVector3 WorldNormal(const btCollisionWorld::LocalRayResult& r, bool inWorld) {
    // Normals are directions, so only the rotation is applied and not the translation. A zero
    // normal is returned as it is, since it cannot be normalized.
    btVector3 n = inWorld ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return n.length2() > 0 ? n.normalized() : n;
  }
  const PhysicsWorld::Impl& world;
  uint32_t layerMask;
};

struct ClosestRay : RayFilter {
  using RayFilter::RayFilter;
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    int s = HitShape(r);
    // Returning the old fraction leaves the search range as it was, so a hit without a shape does
    // not hide what lies behind it.
    if (s < 0) return m_closestHitFraction;
    // Shortening the range lets Bullet skip anything farther away, so the last accepted hit is the
    // closest.
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    shape = s;
    normal = WorldNormal(r, normalInWorldSpace);
    return r.m_hitFraction;
  }
  int shape = kNoShape;
  btVector3 normal{0, 0, 0};
};

// Appends each accepted hit to the caller's list in the order Bullet finds them, which is not by
// distance; RaycastAll sorts them afterwards.
struct AllRays : RayFilter {
  AllRays(const PhysicsWorld::Impl& w, uint32_t mask, std::vector<ShapeHit>& out, const btVector3& from,
          const btVector3& to, float length)
      : RayFilter(w, mask), hits(out), from(from), to(to), length(length) {}
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    int s = HitShape(r);
    if (s < 0) return m_closestHitFraction;
    m_collisionObject = r.m_collisionObject;
    ShapeHit h;
    h.point = FromBt(from.lerp(to, r.m_hitFraction));
    h.normal = FromBt(WorldNormal(r, normalInWorldSpace));
    h.distance = float(r.m_hitFraction) * length;
    h.shape = world.ShapeHandleOf(uint32_t(s));
    h.body = world.HandleOf(world.shapes[size_t(s)].body);
    h.user = world.shapes[size_t(s)].user;
    hits.push_back(h);
    return m_closestHitFraction;  // keep looking past this hit
  }
  std::vector<ShapeHit>& hits;
  btVector3 from, to;
  float length;
};

// Keeps the nearest hit of a swept shape, in the same way as ClosestRay does for rays. Shape stays
// kNoShape if nothing was accepted.
struct ClosestSweep : btCollisionWorld::ConvexResultCallback {
  ClosestSweep(const PhysicsWorld::Impl& w, uint32_t mask) : world(w), layerMask(mask) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return world.QueryAccepts(static_cast<const btCollisionObject*>(proxy->m_clientObject), layerMask);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    int s = world.ShapeOf(r.m_hitCollisionObject, child);
    // A start inside the shape reports fraction 0 with no usable normal; the sweep looks past it.
    if (s < 0 || r.m_hitFraction <= 0) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    shape = s;
    // Taken over without a transform although the field is called local: Bullet's convex sweep
    // delivers this point in world space.
    point = r.m_hitPointLocal;
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (normal.length2() > 0) normal.normalize();
    return r.m_hitFraction;
  }
  const PhysicsWorld::Impl& world;
  uint32_t layerMask;
  int shape = kNoShape;
  btVector3 point{0, 0, 0}, normal{0, 0, 0};
};

// Tests the query sphere against each shape, compound children one by one: Bullet's own contactTest
// builds a fresh compound algorithm per query, which allocates.
struct SphereOverlap : btBroadphaseAabbCallback {
  SphereOverlap(PhysicsWorld::Impl& w, uint32_t mask, const btCollisionObject& query, std::vector<uint32_t>& out)
      : world(w), layerMask(mask), query(query), found(out) {}

  // Receives contact points without a manifold behind it and remembers only whether one of them
  // really touched.
  struct Touch : btManifoldResult {
    using btManifoldResult::btManifoldResult;
    void addContactPoint(const btVector3&, const btVector3&, btScalar depth) override {
      touching = touching || depth <= 0;  // within Bullet's margin but apart does not count
    }
    bool touching = false;
  };

  bool process(const btBroadphaseProxy* proxy) override {
    auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    // Returning true continues the walk through the broadphase, so a rejected object does not end
    // the query.
    if (!world.QueryAccepts(obj, layerMask)) return true;
    const btCollisionShape* shape = obj->getCollisionShape();
    if (shape->isCompound()) {
      auto* compound = static_cast<const btCompoundShape*>(shape);
      for (int i = 0; i < compound->getNumChildShapes(); ++i)
        Test(obj, compound->getChildShape(i), obj->getWorldTransform() * compound->getChildTransform(i), i);
    } else {
      // -1 tells ShapeOf that the object has no children to choose from.
      Test(obj, shape, obj->getWorldTransform(), -1);
    }
    return true;
  }

  void Test(const btCollisionObject* obj, const btCollisionShape* shape, const btTransform& t, int child) {
    btCollisionObjectWrapper a(nullptr, query.getCollisionShape(), &query, query.getWorldTransform(), -1, -1);
    btCollisionObjectWrapper b(nullptr, shape, obj, t, -1, child);
    // Asks for a closest-point algorithm, which works without a persistent manifold, so the query
    // leaves no contacts in the world.
    btCollisionAlgorithm* algorithm = world.dispatcher.findAlgorithm(&a, &b, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
    if (!algorithm) return;
    Touch result(&a, &b);
    algorithm->processCollision(&a, &b, world.world->getDispatchInfo(), &result);
    // The dispatcher supplied the memory, so the destructor is called by hand and the block is
    // then handed back; delete would not fit here.
    algorithm->~btCollisionAlgorithm();
    world.dispatcher.freeCollisionAlgorithm(algorithm);
    int s = world.ShapeOf(obj, child);
    if (result.touching && s >= 0) found.push_back(uint32_t(s));
  }

  PhysicsWorld::Impl& world;
  uint32_t layerMask;
  const btCollisionObject& query;
  std::vector<uint32_t>& found;
};

// Normalised direction and clipped length, or false for input no query can use.
bool PrepareRay(std::string_view what, Vector3 origin, Vector3 direction, float maxDistance, btVector3& from,
                btVector3& to, float& length) {
  // An infinite maxDistance is allowed and clipped below, so only NaN is refused for it.
  if (!Finite(origin) || !Finite(direction) || std::isnan(maxDistance)) {
    Fail(what, "ray origin, direction or length is not finite");
    return false;
  }
  float m = direction.magnitude();
  if (m < 1e-12f) {
    Fail(what, "ray direction is zero");
    return false;
  }
  if (!(maxDistance > 0.f)) return false;  // an empty ray hits nothing
  length = std::min(maxDistance, kMaxRayLength);
  from = ToBt(origin);
  // The direction need not have unit length: (0, 0, 5) with a maxDistance of 10 ends 10 units
  // along z. Callers multiply hit fractions by the same length to get distances.
  to = from + ToBt(direction / m) * length;
  return true;
}

}  // namespace

// Decides for rays, sweeps and overlaps alike which collision objects take part. A second user
// index marks a trigger object, which depends on queriesHitTriggers; otherwise the object belongs
// to a body and needs at least one solid shape.
bool PhysicsWorld::Impl::QueryAccepts(const btCollisionObject* obj, uint32_t layerMask) const {
  int body = obj->getUserIndex();
  if (body < 0 || body >= int(bodies.size()) || !bodies[size_t(body)].alive) return false;
  const BodyRec& b = bodies[size_t(body)];
  // Bit n of the mask stands for layer n, so a mask of 5 accepts layers 0 and 2.
  if (!((layerMask >> b.layer) & 1u)) return false;
  if (obj->getUserIndex2() >= 0) return queriesHitTriggers;
  return !b.solid.empty();
}

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance, uint32_t layerMask,
                           ShapeHit& hit) const {
  btVector3 from, to;
  float length = 0;
  if (!PrepareRay("Raycast", origin, direction, maxDistance, from, to, length)) return false;
  const Impl& w = *impl_;
  ClosestRay cb(w, layerMask);
  w.world->rayTest(from, to, cb);
  // On a miss, hit keeps whatever the caller had in it.
  if (cb.shape < 0) return false;
  hit.point = FromBt(from.lerp(to, cb.m_closestHitFraction));
  hit.normal = FromBt(cb.normal);
  // The fraction runs from 0 to 1 along the clipped ray, so 0.25 of a ray of length 10 is a
  // distance of 2.5.
  hit.distance = float(cb.m_closestHitFraction) * length;
  hit.shape = w.ShapeHandleOf(uint32_t(cb.shape));
  hit.body = w.HandleOf(w.shapes[size_t(cb.shape)].body);
  hit.user = w.shapes[size_t(cb.shape)].user;
  return true;
}

int PhysicsWorld::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, uint32_t layerMask,
                             std::vector<ShapeHit>& hits) const {
  // Cleared before the input is checked, so a refused ray also leaves an empty list.
  hits.clear();
  btVector3 from, to;
  float length = 0;
  if (!PrepareRay("RaycastAll", origin, direction, maxDistance, from, to, length)) return 0;
  AllRays cb(*impl_, layerMask, hits, from, to, length);
  impl_->world->rayTest(from, to, cb);
  // Equal distances are ordered by shape index, which keeps the result independent of the order in
  // which Bullet visits the objects.
  std::sort(hits.begin(), hits.end(), [](const ShapeHit& a, const ShapeHit& b) {
    return a.distance != b.distance ? a.distance < b.distance : a.shape.index < b.shape.index;
  });
  return int(hits.size());
}

bool PhysicsWorld::SphereCast(Vector3 origin, float radius, Vector3 direction, float maxDistance, uint32_t layerMask,
                              ShapeHit& hit) const {
  btVector3 from, to;
  float length = 0;
  if (!PrepareRay("SphereCast", origin, direction, maxDistance, from, to, length)) return false;
  if (!Finite(radius) || radius < 0.f) {
    Fail("SphereCast", "radius is not finite and non-negative");
    return false;
  }
  const Impl& w = *impl_;
  // A radius of zero is raised to a tiny one, so the sweep still has a shape with some extent.
  btSphereShape sphere(std::max(radius, 1e-4f));
  ClosestSweep cb(w, layerMask);
  w.world->convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                           btTransform(btQuaternion::getIdentity(), to), cb);
  if (cb.shape < 0) return false;
  hit.point = FromBt(cb.point);
  hit.normal = FromBt(cb.normal);
  // This is how far the centre of the sphere travels before it touches, not the distance from the
  // origin to the hit point.
  hit.distance = float(cb.m_closestHitFraction) * length;
  hit.shape = w.ShapeHandleOf(uint32_t(cb.shape));
  hit.body = w.HandleOf(w.shapes[size_t(cb.shape)].body);
  hit.user = w.shapes[size_t(cb.shape)].user;
  return true;
}

// Finds the point on one shape nearest to the given point. A point inside the shape, or on its
// surface, is returned unchanged.
bool PhysicsWorld::ClosestPoint(ShapeHandle shape, Vector3 point, Vector3& closest) const {
  const Impl& w = *impl_;
  ShapeRec* s = impl_->Shape(shape, "ClosestPoint");
  if (!s) return false;
  if (!Finite(point)) {
    Fail("ClosestPoint", "point is not finite");
    return false;
  }
  // Default answer, replaced below only when the point lies outside the shape.
  closest = point;
  // A trigger has its own collision object with a world transform. A solid shape is part of its
  // body, so its place comes from the body pose and the local offset.
  btTransform t = s->trigger ? s->trigger->getWorldTransform() : w.PoseOf(w.bodies[s->body]) * s->local;
  // A sphere of radius zero stands in for the point, since the detector compares two convex
  // shapes.
  btSphereShape dot(0);
  btVoronoiSimplexSolver simplex;
  btGjkEpaPenetrationDepthSolver epa;
  // The cast relies on the stored shape being convex.
  btGjkPairDetector gjk(&dot, static_cast<const btConvexShape*>(s->shape.get()), &simplex, &epa);
  btGjkPairDetector::ClosestPointInput in;
  in.m_transformA = btTransform(btQuaternion::getIdentity(), ToBt(point));
  in.m_transformB = t;
  btPointCollector out;
  gjk.getClosestPoints(in, out, nullptr);
  // The collector's point lies on the second shape, which is the one asked about.
  if (out.m_hasResult && out.m_distance > 0) closest = FromBt(out.m_pointInWorld);
  return true;
}

int PhysicsWorld::OverlapSphere(Vector3 center, float radius, uint32_t layerMask, std::vector<void*>& users) const {
  users.clear();
  if (!Finite(center) || !Finite(radius) || radius < 0.f) {
    Fail("OverlapSphere", "centre or radius is not finite and non-negative");
    return 0;
  }
  Impl& w = *impl_;
  btSphereShape sphere(std::max(radius, 1e-4f));
  // The query object lives on the stack and is not added to the world; it only lends its shape and
  // transform to the tests.
  btCollisionObject query;
  query.setCollisionShape(&sphere);
  query.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  // The buffer belongs to the world and keeps its capacity between calls, so its contents last
  // only until the next overlap query.
  w.scratch.clear();
  SphereOverlap visit(w, layerMask, query, w.scratch);
  btVector3 lo, hi;
  sphere.getAabb(query.getWorldTransform(), lo, hi);
  // The box around the sphere picks the candidates; SphereOverlap then tests each one exactly.
  w.broadphase.aabbTest(lo, hi, visit);
  // unique removes only neighbours, so the indices have to be sorted first. This also gives the
  // users a fixed order.
  std::sort(w.scratch.begin(), w.scratch.end());
  w.scratch.erase(std::unique(w.scratch.begin(), w.scratch.end()), w.scratch.end());
  // Duplicates are removed by shape and not by user, so a user shared by two touched shapes
  // appears twice and is counted twice.
  for (uint32_t s : w.scratch) users.push_back(w.shapes[s].user);
  return int(users.size());
}

}  // namespace ih
