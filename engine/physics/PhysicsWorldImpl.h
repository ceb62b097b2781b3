#pragma once
// Bullet-side state behind PhysicsWorld; shared by the physics .cpp files only.
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cmath>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/MassProperties.h"
#include "engine/physics/PhysicsWorld.h"

namespace ih {

inline btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {float(v.x()), float(v.y()), float(v.z())}; }
inline btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) {
  return {float(q.x()), float(q.y()), float(q.z()), float(q.w())};
}
inline bool Finite(float f) { return std::isfinite(f); }
inline bool Finite(Vector3 v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }
inline bool Finite(const Quaternion& q) { return Finite(q.x) && Finite(q.y) && Finite(q.z) && Finite(q.w); }

inline constexpr int kNoShape = -1;

inline void Fail(std::string_view what, std::string_view why) { Log::Error(Str("PhysicsWorld::", what, ": ", why)); }

// Reuses a free slot or appends one; bumps the generation so old handles to the slot go stale.
template <typename Rec>
uint32_t Allocate(std::vector<Rec>& recs, std::vector<uint32_t>& freeList) {
  uint32_t slot;
  if (!freeList.empty()) {
    slot = freeList.back();
    freeList.pop_back();
  } else {
    slot = uint32_t(recs.size());
    recs.emplace_back();
  }
  Rec& r = recs[slot];
  r.alive = true;
  if (++r.generation == 0) r.generation = 1;
  return slot;
}

struct ShapeRec {
  uint32_t generation = 0;
  bool alive = false;
  uint32_t body = 0;
  ShapeType type = ShapeType::Box;
  bool isTrigger = false;
  void* user = nullptr;
  btTransform local = btTransform::getIdentity();  // shape frame in body space
  ShapeMass mass;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> trigger;  // triggers ride on their own object so they push nothing
};

struct JointRec {
  uint32_t generation = 0;
  bool alive = false;
  uint32_t body = 0;
  BodyHandle connected;
  CharacterJointDesc desc;
  float breakForce = SIMD_INFINITY;
  btTransform frameA = btTransform::getIdentity();  // joint frame in the owner's body space
  btTransform frameB = btTransform::getIdentity();  // same frame in the connected body's space
  std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;
};

struct BodyRec {
  uint32_t generation = 0;
  bool alive = false;
  BodyType type = BodyType::Dynamic;
  float mass = 1, drag = 0, angularDrag = 0.05f;
  bool useGravity = true;
  RigidbodyConstraints constraints = RigidbodyConstraints::None;
  int layer = 0;
  bool detectCollisions = true;
  void* user = nullptr;
  bool explicitCom = false;
  btVector3 explicitComLocal{0, 0, 0};
  btTransform comFrame = btTransform::getIdentity();  // Bullet's body frame in body space
  btVector3 unitInertia{1, 1, 1};
  std::unique_ptr<btRigidBody> rb;
  std::unique_ptr<btCompoundShape> compound;  // null when the lone solid shape is used directly
  std::vector<uint32_t> shapes;               // every shape, in the order added
  std::vector<uint32_t> solid;                // compound child index -> shape slot
  std::vector<uint32_t> joints;               // owned or connected
  bool moveQueued = false;
  btTransform moveTarget = btTransform::getIdentity();  // pose, not centre-of-mass frame
};

// One touching shape pair found in a step, keys ordered a < b.
struct ContactPair {
  uint64_t a = 0, b = 0;
  uint32_t shapeA = 0, shapeB = 0;
  bool trigger = false;
  btScalar distance = 0;
  btVector3 point{0, 0, 0};
  btVector3 normal{0, 0, 0};  // from B towards A
};

class EventWorld;

struct PhysicsWorld::Impl {
  Impl();
  ~Impl();

  // Construction order matters: Bullet objects reference the ones above them.
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  struct Filter : btOverlapFilterCallback {
    Impl* owner = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
  } filter;
  std::unique_ptr<EventWorld> world;
  btEmptyShape emptyShape;

  std::vector<BodyRec> bodies;
  std::vector<ShapeRec> shapes;
  std::vector<JointRec> joints;
  std::vector<uint32_t> freeBodies, freeShapes, freeJoints;
  int liveBodies = 0;

  std::array<uint32_t, kPhysicsLayerCount> layerMask{};
  bool queriesHitTriggers = false;
  float dampingDt = 0;  // dt the Bullet damping factors and joint break thresholds were converted for
  float stepDt = 0.02f;  // dt of the step in progress

  std::vector<uint32_t> movers;            // kinematic bodies with a queued move
  std::vector<uint32_t> followers;         // trigger shapes on non-static bodies
  std::vector<uint32_t> constrainedBodies; // bodies with frozen axes
  bool followersDirty = false, constrainedDirty = false;

  std::vector<ContactPair> pairs, nextPairs;  // touching last step / being gathered
  std::vector<TriggerEvent> triggerEvents, pendingExits;
  std::vector<CollisionEvent> collisionEvents;
  mutable std::vector<uint32_t> scratch;
  std::vector<MassPart> massParts;

  // Lookups; null and an error log when the handle is stale.
  BodyRec* Body(BodyHandle h, std::string_view what);
  ShapeRec* Shape(ShapeHandle h, std::string_view what);
  JointRec* Joint(JointHandle h, std::string_view what);
  BodyHandle HandleOf(uint32_t body) const { return {body, bodies[body].generation}; }
  ShapeHandle ShapeHandleOf(uint32_t shape) const { return {shape, shapes[shape].generation}; }
  static uint64_t Key(const ShapeRec& s, uint32_t slot) { return (uint64_t(slot) << 32) | s.generation; }

  bool LayersCollide(int a, int b) const { return (layerMask[size_t(a)] >> b) & 1u; }
  btTransform PoseOf(const BodyRec& b) const { return b.rb->getWorldTransform() * b.comFrame.inverse(); }
  // Solid shape slot a contact or ray hit on the body's own object refers to, or kNoShape.
  int SolidShape(const BodyRec& b, int childIndex) const;
  // Shape slot for a point on `obj`, given Bullet's child index.
  int ShapeOf(const btCollisionObject* obj, int childIndex) const;
  bool IsCompound(const btCollisionObject* obj) const;
  // Whether a ray or overlap query with this layer mask looks at `obj`.
  bool QueryAccepts(const btCollisionObject* obj, uint32_t layerMask) const;

  void Rebuild(uint32_t body);            // shapes, mass and world membership from scratch
  void Reinsert(uint32_t body);           // refilter broadphase pairs after a layer change
  void RemoveFromWorld(uint32_t body);
  void AddToWorld(uint32_t body);
  void ApplyMass(BodyRec& b);
  void ApplyDamping(BodyRec& b);
  void ApplyGravityFlag(BodyRec& b);
  void PlaceTriggers(const BodyRec& b, const btTransform& pose);
  bool MoveShape(uint32_t shape, const btTransform& local);  // false: needs a rebuild
  void WakeTouching(uint32_t body);
  void ForgetShapePairs(uint32_t shape);  // Exit for its trigger pairs, then drop them
  void UpdateJointFrames(uint32_t body);
  void Connect(JointRec& j);
  void Disconnect(JointRec& j);
  void DestroyJointSlot(uint32_t joint);
  void ApplyBreakForce(JointRec& j);
  void RefreshLists();

  // Called by EventWorld inside the step.
  void GatherContacts();
  void EnforceFrozenAxes();
};

// Hooks between collision detection and the solver, where pre-impact velocities are still visible.
class EventWorld : public btDiscreteDynamicsWorld {
 public:
  EventWorld(PhysicsWorld::Impl& owner, btDispatcher* d, btBroadphaseInterface* bp, btConstraintSolver* s,
             btCollisionConfiguration* c)
      : btDiscreteDynamicsWorld(d, bp, s, c), owner_(owner) {}

 protected:
  void solveConstraints(btContactSolverInfo& info) override {
    owner_.GatherContacts();
    btDiscreteDynamicsWorld::solveConstraints(info);
  }
  void integrateTransforms(btScalar dt) override {
    owner_.EnforceFrozenAxes();
    btDiscreteDynamicsWorld::integrateTransforms(dt);
  }

 private:
  PhysicsWorld::Impl& owner_;
};

}  // namespace ih
