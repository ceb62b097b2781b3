/*
 * Keeps bodies, shapes and joints in slot arrays reached through generation-checked handles, and
 * drives a Bullet world from them. Setters validate their input, store it in the record, then push
 * it to Bullet either directly or through Rebuild, which takes the body out, recomputes its mass
 * frame and collision shape, and puts it back. Bullet's body transform sits at the centre of mass,
 * so poses are converted through comFrame. Step refreshes the cached lists, publishes queued
 * trigger exits, applies kinematic moves, runs one Bullet step and then brings trigger objects
 * along.
 */
#include "engine/physics/PhysicsWorld.h"

#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsAllocator.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace ih {
namespace {

// Bullet's defaults (0.8 u/s, 1 rad/s) freeze slow rolls; these are closer to what players expect.
constexpr btScalar kSleepLinear = btScalar(0.1);
constexpr btScalar kSleepAngular = btScalar(0.1);
// Step length assumed for damping until the first Step supplies a real one.
constexpr float kDefaultDt = 0.02f;

// Bullet damps as v *= (1 - d)^dt; pick d so one step of dt gives v *= 1 / (1 + drag * dt).
btScalar BulletDamping(float drag, float dt) {
  if (drag <= 0.f) return 0;
  return btScalar(1) - std::pow(btScalar(1) / (btScalar(1) + drag * dt), btScalar(1) / dt);
}

// Ignoring q.w makes q and -q, which are the same rotation, compare alike. The vector part has
// length sin(angle / 2), so the rotation limit is about 2e-5 radians.
bool NearIdentity(const btTransform& t) {
  const btScalar eps = btScalar(1e-5);
  btQuaternion q = t.getRotation();
  return t.getOrigin().length2() < eps * eps && btVector3(q.x(), q.y(), q.z()).length2() < eps * eps;
}

// The quaternion need not be unit length, only longer than about 0.001, so that the normalized()
// calls made after this check do not divide by something close to zero.
bool ValidRotation(const Quaternion& q) {
  return Finite(q) && (q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w) > 1e-6f;
}

btTransform ToBt(const Pose& p) { return btTransform(ToBt(p.rotation).normalized(), ToBt(p.position)); }

// Builds the Bullet shape and mass of a description; false (and a log line) when it cannot be built.
bool MakeShape(const ShapeDesc& d, ShapeRec& out, std::string_view what) {
  const float minDim = 1e-4f;
  if (!Finite(d.center) || !ValidRotation(d.rotation)) {
    Fail(what, "shape pose is not finite");
    return false;
  }
  switch (d.type) {
    case ShapeType::Box: {
      if (!Finite(d.size)) {
        Fail(what, "box size is not finite");
        return false;
      }
      btVector3 size(std::max(std::fabs(d.size.x), minDim), std::max(std::fabs(d.size.y), minDim),
                     std::max(std::fabs(d.size.z), minDim));
      // size holds full extents and Bullet wants half extents. A 2 x 0.1 x 2 box becomes (1, 0.05,
      // 1) with a margin of min(0.04, 0.01) = 0.01.
      auto box = std::make_unique<btBoxShape>(size * btScalar(0.5));
      // The margin lives inside a box; keep it from swallowing thin ones.
      box->setMargin(std::min(btScalar(0.04), size[size.minAxis()] * btScalar(0.1)));
      out.shape = std::move(box);
      out.mass = BoxMass(size);
      break;
    }
    case ShapeType::Sphere: {
      if (!Finite(d.radius)) {
        Fail(what, "sphere radius is not finite");
        return false;
      }
      btScalar r = std::max(std::fabs(d.radius), minDim);
      out.shape = std::make_unique<btSphereShape>(r);
      out.mass = SphereMass(r);
      break;
    }
    case ShapeType::Capsule: {
      if (!Finite(d.radius) || !Finite(d.height)) {
        Fail(what, "capsule size is not finite");
        return false;
      }
      if (d.axis < 0 || d.axis > 2) {
        Fail(what, Str("capsule axis must be 0, 1 or 2, got ", d.axis));
        return false;
      }
      btScalar r = std::max(std::fabs(d.radius), minDim);
      // height includes both round caps, while Bullet counts only the straight part. Height 2 with
      // radius 0.5 leaves 1; height 0.6 with radius 0.5 would be negative, so it is clamped to 0
      // and the capsule becomes a sphere.
      btScalar cylinder = std::max(btScalar(0), std::fabs(d.height) - 2 * r);
      if (d.axis == 0) out.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
      else if (d.axis == 1) out.shape = std::make_unique<btCapsuleShape>(r, cylinder);
      else out.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
      out.mass = CapsuleMass(r, cylinder, d.axis);
      break;
    }
    case ShapeType::ConvexHull: {
      if (d.points.empty()) {
        Fail(what, "convex hull has no points");
        return false;
      }
      // The points are copied so the hull computer can read them with a stride of
      // sizeof(btVector3), which includes Bullet's fourth padding component.
      std::vector<btVector3> pts;
      pts.reserve(d.points.size());
      for (Vector3 p : d.points) {
        if (!Finite(p)) {
          Fail(what, "convex hull point is not finite");
          return false;
        }
        pts.push_back(ToBt(p));
      }
      // Bullet wraps a hull in its margin; shrink the hull by that much so the surface stays where the
      // points are. Flat hulls cannot shrink and keep a thin margin as their thickness.
      btConvexHullComputer computer;
      // Shrinks by 0.04 at most, and by no more than a quarter of the distance from the centre to
      // the nearest face. A cube of side 1 has an inner distance of 0.5, so it shrinks by the full
      // 0.04; one of side 0.1 has 0.05, so it shrinks by 0.0125. The return value is the amount
      // really used, which becomes the margin.
      btScalar margin = computer.compute(&pts[0].x(), sizeof(btVector3), int(pts.size()), btScalar(0.04), btScalar(0.25));
      auto hull = std::make_unique<btConvexHullShape>();
      if (margin > 0) {
        // Passing false puts off the bounding box update for each point; recalcLocalAabb then does
        // it once for the whole hull.
        for (int i = 0; i < computer.vertices.size(); ++i) hull->addPoint(computer.vertices[i], false);
        hull->recalcLocalAabb();
      } else {
        for (const btVector3& p : pts) hull->addPoint(p, false);
        hull->recalcLocalAabb();
        hull->optimizeConvexHull();
        margin = btScalar(0.005);
      }
      hull->setMargin(margin);
      out.shape = std::move(hull);
      // Mass comes from the points as given, not from the shrunken vertices, so the margin does
      // not change the body's inertia.
      out.mass = HullMass(pts.data(), int(pts.size()));
      break;
    }
    default:
      Fail(what, "unknown shape type");
      return false;
  }
  out.local = btTransform(ToBt(d.rotation).normalized(), ToBt(d.center));
  out.isTrigger = d.isTrigger;
  out.user = d.user;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Impl

PhysicsWorld::Impl::Impl() {
  // The filter reads layers and flags from the records through owner, so this is set before the
  // filter is handed to the pair cache.
  filter.owner = this;
  world = std::make_unique<EventWorld>(*this, &dispatcher, &broadphase, &solver, &config);
  world->getPairCache()->setOverlapFilterCallback(&filter);
  world->setGravity(btVector3(0, btScalar(-9.81), 0));
  // Sleeping bodies keep their boxes; teleports update theirs directly.
  world->setForceUpdateAllAabbs(false);
  // All bits set: at the start each layer collides with each other layer and with itself.
  layerMask.fill(0xffffffffu);
  // Bodies created before the first Step get damping computed for this length; Step redoes it if
  // its own dt differs.
  dampingDt = kDefaultDt;
}

PhysicsWorld::Impl::~Impl() {
  // The world must not outlive its objects' membership: take everything out before members go.
  for (JointRec& j : joints)
    if (j.constraint) world->removeConstraint(j.constraint.get());
  for (uint32_t i = 0; i < bodies.size(); ++i)
    if (bodies[i].alive) RemoveFromWorld(i);
}

// The generation check is what rejects an old handle whose slot has since been given to another
// body. Failure is logged under the caller's name and yields null, so a public method needs only a
// null test before returning its neutral value.
BodyRec* PhysicsWorld::Impl::Body(BodyHandle h, std::string_view what) {
  if (h.index < bodies.size() && bodies[h.index].alive && bodies[h.index].generation == h.generation && h.valid())
    return &bodies[h.index];
  Fail(what, "invalid or destroyed body handle");
  return nullptr;
}

// Same rules as Body: range, alive flag and generation must agree, otherwise the failure is logged
// and null returned.
ShapeRec* PhysicsWorld::Impl::Shape(ShapeHandle h, std::string_view what) {
  if (h.index < shapes.size() && shapes[h.index].alive && shapes[h.index].generation == h.generation && h.valid())
    return &shapes[h.index];
  Fail(what, "invalid or removed shape handle");
  return nullptr;
}

JointRec* PhysicsWorld::Impl::Joint(JointHandle h, std::string_view what) {
  if (h.index < joints.size() && joints[h.index].alive && joints[h.index].generation == h.generation && h.valid())
    return &joints[h.index];
  Fail(what, "invalid or destroyed joint handle");
  return nullptr;
}

// Maps Bullet's child index to a shape slot. Rebuild adds compound children in the order of
// b.solid, so child i is b.solid[i]; that order must stay in step. Without a compound the only
// solid shape is in use directly and the child index carries no meaning, so it is ignored.
int PhysicsWorld::Impl::SolidShape(const BodyRec& b, int childIndex) const {
  if (b.solid.empty()) return kNoShape;
  if (!b.compound) return int(b.solid[0]);
  if (childIndex < 0 || childIndex >= int(b.solid.size())) return kNoShape;
  return int(b.solid[size_t(childIndex)]);
}

// Relies on the tags written by CreateBody and Rebuild: user index 1 is the body slot, user index
// 2 is the shape slot on a trigger object and kNoShape on a rigid body. A trigger therefore names
// its shape directly, while a solid hit is resolved through the child index.
int PhysicsWorld::Impl::ShapeOf(const btCollisionObject* obj, int childIndex) const {
  int body = obj->getUserIndex();
  if (body < 0 || body >= int(bodies.size())) return kNoShape;
  int trigger = obj->getUserIndex2();
  if (trigger >= 0) return trigger;
  return SolidShape(bodies[size_t(body)], childIndex);
}

// Bullet asks this when a pair is about to enter the pair cache, not again for pairs already
// there. Whatever changes an answer given here must therefore take the body out and put it back,
// as Reinsert does.
bool PhysicsWorld::Impl::Filter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
  auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
  int b0 = o0->getUserIndex(), b1 = o1->getUserIndex();
  // Equal indices mean a body meeting its own trigger, or two triggers of one body; neither counts
  // as a pair.
  if (b0 < 0 || b1 < 0 || b0 == b1) return false;
  const BodyRec& a = owner->bodies[size_t(b0)];
  const BodyRec& b = owner->bodies[size_t(b1)];
  if (!owner->LayersCollide(a.layer, b.layer) || !a.detectCollisions || !b.detectCollisions) return false;
  bool t0 = o0->getUserIndex2() >= 0, t1 = o1->getUserIndex2() >= 0;
  // A body with no solid shapes is still in the world, holding emptyShape, and must not produce
  // pairs through it. Its triggers are separate objects and still pass.
  if ((!t0 && a.solid.empty()) || (!t1 && b.solid.empty())) return false;
  // A trigger needs just one side that is not static: a static trigger sees a kinematic body, but
  // not a static one.
  if (t0 || t1) return a.type != BodyType::Static || b.type != BodyType::Static;
  // Kinematic and static bodies never push each other, so they need no contacts.
  return a.type == BodyType::Dynamic || b.type == BodyType::Dynamic;
}

// Membership is tested object by object, by broadphase handle for triggers and isInWorld for the
// rigid body, so a second call finds nothing to do. SetShape and RemoveShape depend on that, as
// they call this before Rebuild calls it again.
void PhysicsWorld::Impl::RemoveFromWorld(uint32_t body) {
  BodyRec& b = bodies[body];
  for (uint32_t s : b.shapes) {
    btCollisionObject* t = shapes[s].trigger.get();
    if (t && t->getBroadphaseHandle()) world->removeCollisionObject(t);
  }
  if (b.rb->isInWorld()) world->removeRigidBody(b.rb.get());
}

// Transforms, collision flags and the gravity flag must be final by now: Bullet computes the
// bounding box on insertion, sorts bodies into static and moving ones by their flags, and gives
// dynamic bodies world gravity unless the flag forbids it.
void PhysicsWorld::Impl::AddToWorld(uint32_t body) {
  BodyRec& b = bodies[body];
  world->addRigidBody(b.rb.get(), 1, -1);  // the overlap filter decides, not groups
  for (uint32_t s : b.shapes) {
    btCollisionObject* t = shapes[s].trigger.get();
    if (!t) continue;
    world->addCollisionObject(t, 1, -1);
    // A trigger on a moving body stays awake so it sees sleepers; a static one waits to be visited.
    t->forceActivationState(b.type == BodyType::Static ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
  }
}

// Must run again whenever drag, angularDrag or dampingDt changes, because Bullet keeps only the
// converted coefficients.
void PhysicsWorld::Impl::ApplyDamping(BodyRec& b) {
  b.rb->setDamping(BulletDamping(b.drag, dampingDt), BulletDamping(b.angularDrag, dampingDt));
}

// The flag stops Bullet from writing world gravity into the body when it is added or when the
// world's gravity changes. The body also holds its own gravity vector, so that has to be cleared
// as well. setGravity works with the body's current mass, which is why ApplyMass calls this after
// setting the mass.
void PhysicsWorld::Impl::ApplyGravityFlag(BodyRec& b) {
  btRigidBody& rb = *b.rb;
  if (b.useGravity && b.type == BodyType::Dynamic) {
    rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(world->getGravity());
  } else {
    rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(btVector3(0, 0, 0));
  }
}

// Pushes type, mass, inertia and frozen axes from the record to Bullet; the record keeps mass and
// constraints even while the body is static or kinematic, so they take effect when it becomes
// dynamic. It does not re-sort the body inside the world, so a change of type has to go through
// Rebuild.
void PhysicsWorld::Impl::ApplyMass(BodyRec& b) {
  btRigidBody& rb = *b.rb;
  int flags = rb.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
  btVector3 one(1, 1, 1);
  if (b.type == BodyType::Dynamic) {
    // unitInertia is the inertia for a mass of 1, so a change of mass needs only a multiplication:
    // 0.1 per axis at mass 2 gives 0.2.
    rb.setMassProps(b.mass, b.unitInertia * b.mass);
    rb.setCollisionFlags(flags);
    // A body that was kinematic still carries DISABLE_DEACTIVATION and would never fall asleep as
    // a dynamic one. The force variant is needed because setActivationState refuses to leave that
    // state.
    if (rb.getActivationState() == DISABLE_DEACTIVATION) rb.forceActivationState(ACTIVE_TAG);
    auto keep = [&](RigidbodyConstraints bit) { return HasFlag(b.constraints, bit) ? btScalar(0) : btScalar(1); };
    rb.setLinearFactor(btVector3(keep(RigidbodyConstraints::FreezePositionX), keep(RigidbodyConstraints::FreezePositionY),
                                 keep(RigidbodyConstraints::FreezePositionZ)));
    rb.setAngularFactor(btVector3(keep(RigidbodyConstraints::FreezeRotationX), keep(RigidbodyConstraints::FreezeRotationY),
                                  keep(RigidbodyConstraints::FreezeRotationZ)));
  } else {
    // setMassProps(0) marks the body static; the kinematic flag goes on afterwards.
    rb.setMassProps(0, btVector3(0, 0, 0));
    rb.setCollisionFlags(flags | (b.type == BodyType::Static ? btCollisionObject::CF_STATIC_OBJECT
                                                             : btCollisionObject::CF_KINEMATIC_OBJECT));
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
    rb.setLinearFactor(one);
    rb.setAngularFactor(one);
    // A kinematic body has to stay active, since Bullet skips inactive ones when it derives their
    // velocity and updates their boxes.
    if (b.type == BodyType::Kinematic) rb.forceActivationState(DISABLE_DEACTIVATION);
    else rb.forceActivationState(ISLAND_SLEEPING);
  }
  // setMassProps changes only the inverse inertia along the local axes; the world-space tensor is
  // a separate cached value.
  rb.updateInertiaTensor();
  ApplyDamping(b);
  ApplyGravityFlag(b);
  // Type and constraints decide who belongs in constrainedBodies, so the list is rebuilt at the
  // next Step.
  constrainedDirty = true;
}

// pose is the body's own pose, not its centre of mass frame, because sh.local is relative to the
// body. Only transforms change here; a caller that needs the broadphase boxes at once must update
// them itself, as Teleport does.
void PhysicsWorld::Impl::PlaceTriggers(const BodyRec& b, const btTransform& pose) {
  for (uint32_t s : b.shapes) {
    ShapeRec& sh = shapes[s];
    if (sh.trigger) sh.trigger->setWorldTransform(pose * sh.local);
  }
}

void PhysicsWorld::Impl::WakeTouching(uint32_t body) {
  // Sleepers do not notice a neighbour vanishing or moving, so wake whatever is near its box.
  struct Visitor : btBroadphaseAabbCallback {
    Impl* w;
    int self;
    bool process(const btBroadphaseProxy* proxy) override {
      int b = static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserIndex();
      // Returning true keeps the search going; this body itself, untagged objects and stale
      // indices are merely passed over.
      if (b < 0 || b == self || b >= int(w->bodies.size())) return true;
      BodyRec& o = w->bodies[size_t(b)];
      if (o.alive && o.type == BodyType::Dynamic) o.rb->activate(true);
      return true;
    }
  } visitor;
  visitor.w = this;
  visitor.self = int(body);
  const btBroadphaseProxy* proxy = bodies[body].rb->getBroadphaseHandle();
  // A body outside the world has no box to search around. Callers must therefore run this before
  // RemoveFromWorld; the extra call inside Rebuild then ends here.
  if (!proxy) return;
  // Widens the search by 0.05 on each side, to reach bodies resting with a small gap.
  const btVector3 reach(btScalar(0.05), btScalar(0.05), btScalar(0.05));
  broadphase.aabbTest(proxy->m_aabbMin - reach, proxy->m_aabbMax + reach, visitor);
}

// Drops the remembered pairs of a shape that is about to vanish or change kind, and queues an Exit
// for the trigger pairs among them; plain contact pairs go without an event. It has to run while
// the record still has its old generation, isTrigger, user and body, since the event is filled
// from them. The queued exits come out at the start of the next Step's event list.
void PhysicsWorld::Impl::ForgetShapePairs(uint32_t shape) {
  uint64_t key = Key(shapes[shape], shape);
  auto gone = [&](const ContactPair& p) { return p.a == key || p.b == key; };
  for (const ContactPair& p : pairs) {
    if (!gone(p) || !p.trigger) continue;
    // If both shapes are triggers, shapeA is the one reported as the trigger.
    bool aIsTrigger = shapes[p.shapeA].isTrigger;
    uint32_t t = aIsTrigger ? p.shapeA : p.shapeB, o = aIsTrigger ? p.shapeB : p.shapeA;
    TriggerEvent e;
    e.kind = TriggerEventKind::Exit;
    e.trigger = shapes[t].user;
    e.other = shapes[o].user;
    e.triggerShape = ShapeHandleOf(t);
    e.otherShape = ShapeHandleOf(o);
    e.triggerBody = HandleOf(shapes[t].body);
    e.otherBody = HandleOf(shapes[o].body);
    pendingExits.push_back(e);
  }
  pairs.erase(std::remove_if(pairs.begin(), pairs.end(), gone), pairs.end());
}

// Call it after a change to a body's type, shape list or centre of mass. The body's pose stays
// where it was although its centre of mass frame may move. Queued moves, remembered pairs and user
// data are left alone.
void PhysicsWorld::Impl::Rebuild(uint32_t body) {
  BodyRec& b = bodies[body];
  // Read first, because the pose is worked out from the Bullet transform together with the old
  // comFrame, and both are replaced below.
  btTransform pose = PoseOf(b);
  WakeTouching(body);
  RemoveFromWorld(body);

  b.solid.clear();
  std::vector<MassPart> parts;
  for (uint32_t s : b.shapes) {
    ShapeRec& sh = shapes[s];
    if (sh.isTrigger) continue;
    // A shape that used to be a trigger drops its collision object here, which is possible only
    // because RemoveFromWorld has already taken it out.
    sh.trigger.reset();
    b.solid.push_back(s);
    parts.push_back({sh.local, sh.mass});
  }
  BodyMass mass = CombineMass(parts);
  b.unitInertia = mass.inertia;
  btTransform com = mass.frame;
  // Only the origin is overridden; the principal axes found by CombineMass stay as the frame's
  // rotation.
  if (b.explicitCom) com.setOrigin(b.explicitComLocal);
  b.comFrame = com;

  // The rigid body still points at the old compound, so it is kept alive until setCollisionShape
  // has replaced the pointer.
  std::unique_ptr<btCompoundShape> oldCompound = std::move(b.compound);
  btCollisionShape* collision = &emptyShape;
  // com.inverseTimes(local) is the shape's place as seen from the centre of mass. A lone box at
  // (1, 0, 0) whose centre of mass is also (1, 0, 0) gives the identity and is used bare; with an
  // explicit centre at the origin the offset is (1, 0, 0) and a compound is needed.
  if (b.solid.size() == 1 && NearIdentity(com.inverseTimes(shapes[b.solid[0]].local))) {
    collision = shapes[b.solid[0]].shape.get();  // a lone centred shape needs no compound
  } else if (!b.solid.empty()) {
    // No child tree: Bullet's tree walk for rays allocates, and bodies have few children.
    b.compound = std::make_unique<btCompoundShape>(false, int(b.solid.size()));
    // Children are stored relative to the centre of mass, because that is the frame Bullet moves
    // the body in.
    for (uint32_t s : b.solid) b.compound->addChildShape(com.inverseTimes(shapes[s].local), shapes[s].shape.get());
    collision = b.compound.get();
  }
  b.rb->setCollisionShape(collision);
  oldCompound.reset();

  ApplyMass(b);
  // For an unrotated body at (5, 0, 0) with its centre of mass at (0, 1, 0), Bullet's transform is
  // placed at (5, 1, 0).
  btTransform t = pose * com;
  b.rb->setWorldTransform(t);
  // Bullet compares this transform with the world transform to derive kinematic velocity, so
  // leaving the old one would show the shift of the centre as motion.
  b.rb->setInterpolationWorldTransform(t);

  for (uint32_t s : b.shapes) {
    ShapeRec& sh = shapes[s];
    if (!sh.isTrigger) continue;
    if (!sh.trigger) sh.trigger = std::make_unique<btCollisionObject>();
    sh.trigger->setCollisionShape(sh.shape.get());
    sh.trigger->setUserIndex(int(body));
    sh.trigger->setUserIndex2(int(s));
    // Triggers of dynamic bodies are kinematic too: the solver must not move them, since this code
    // places them from the body's pose.
    sh.trigger->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                  (b.type == BodyType::Static ? btCollisionObject::CF_STATIC_OBJECT
                                                              : btCollisionObject::CF_KINEMATIC_OBJECT));
  }
  // Has to come before AddToWorld, which computes the triggers' boxes from their transforms.
  PlaceTriggers(b, pose);
  AddToWorld(body);
  UpdateJointFrames(body);
  if (b.type == BodyType::Dynamic) b.rb->activate(true);
  // Trigger objects may have appeared or gone, and the type may have changed, so the followers
  // list is stale.
  followersDirty = true;
}

// The cheap path for moving a shape without leaving the world. It returns false, having changed
// nothing, when the body uses a lone shape without a compound; SetShapePose then stores the new
// local pose and calls Rebuild.
bool PhysicsWorld::Impl::MoveShape(uint32_t slot, const btTransform& local) {
  ShapeRec& sh = shapes[slot];
  BodyRec& b = bodies[sh.body];
  if (sh.isTrigger) {
    sh.local = local;
    if (sh.trigger) {
      sh.trigger->setWorldTransform(PoseOf(b) * local);
      if (sh.trigger->getBroadphaseHandle()) world->updateSingleAabb(sh.trigger.get());
    }
    return true;
  }
  // A lone shape is used without a compound; whether it still can be is the rebuild's question.
  if (!b.compound) return false;
  // As in Rebuild, the pose is read before comFrame changes.
  btTransform pose = PoseOf(b);
  sh.local = local;
  // massParts is a scratch buffer kept in the world so that repeated moves can reuse its memory;
  // its contents mean nothing between calls.
  massParts.clear();
  for (uint32_t s : b.solid) massParts.push_back({shapes[s].local, shapes[s].mass});
  BodyMass mass = CombineMass(massParts);
  b.unitInertia = mass.inertia;
  btTransform com = mass.frame;
  if (b.explicitCom) com.setOrigin(b.explicitComLocal);
  b.comFrame = com;
  // Moving one shape shifts the centre of mass and may turn the principal axes, so the other
  // children need new offsets as well. The false puts off the compound's bounding box until the
  // single recalculation after the loop.
  for (int i = 0; i < int(b.solid.size()); ++i)
    b.compound->updateChildTransform(i, com.inverseTimes(shapes[b.solid[size_t(i)]].local), false);
  b.compound->recalculateLocalAabb();
  ApplyMass(b);
  btTransform t = pose * com;
  b.rb->setWorldTransform(t);
  b.rb->setInterpolationWorldTransform(t);
  if (b.rb->getBroadphaseHandle()) world->updateSingleAabb(b.rb.get());
  UpdateJointFrames(sh.body);
  if (b.type == BodyType::Dynamic) b.rb->activate(true);
  return true;
}

// Removing the body discards its broadphase pairs, and adding it back makes Bullet put each
// candidate through the overlap filter again. The neighbours are woken first, while the body still
// has a box to search around.
void PhysicsWorld::Impl::Reinsert(uint32_t body) {
  WakeTouching(body);
  RemoveFromWorld(body);
  AddToWorld(body);
  if (bodies[body].type == BodyType::Dynamic) bodies[body].rb->activate(true);
}

// Rebuilds the two slot lists used during stepping, only when marked dirty, so a quiet scene does
// not scan the arrays. Followers are trigger shapes on non-static bodies; constrainedBodies are
// dynamic bodies with at least one frozen axis.
void PhysicsWorld::Impl::RefreshLists() {
  if (followersDirty) {
    followers.clear();
    for (uint32_t s = 0; s < shapes.size(); ++s) {
      const ShapeRec& sh = shapes[s];
      if (sh.alive && sh.trigger && bodies[sh.body].type != BodyType::Static) followers.push_back(s);
    }
    followersDirty = false;
  }
  if (constrainedDirty) {
    constrainedBodies.clear();
    for (uint32_t i = 0; i < bodies.size(); ++i) {
      const BodyRec& b = bodies[i];
      if (b.alive && b.type == BodyType::Dynamic && b.constraints != RigidbodyConstraints::None) constrainedBodies.push_back(i);
    }
    constrainedDirty = false;
  }
}

// The factors are 0 on frozen axes and 1 elsewhere, so with Y rotation frozen an angular velocity
// of (1, 2, 3) becomes (1, 0, 3). It trusts constrainedBodies to hold live slots, which
// RefreshLists sees to at the start of Step.
void PhysicsWorld::Impl::EnforceFrozenAxes() {
  // Torque goes through the world inertia, which leaks into frozen axes of a rotated body; undo that.
  for (uint32_t i : constrainedBodies) {
    btRigidBody& rb = *bodies[i].rb;
    rb.setLinearVelocity(rb.getLinearVelocity() * rb.getLinearFactor());
    rb.setAngularVelocity(rb.getAngularVelocity() * rb.getAngularFactor());
  }
}

// ---------------------------------------------------------------------------------------------------------
// World

// The allocator goes in before the world's first Bullet object.
PhysicsWorld::PhysicsWorld() : impl_((physics_alloc::Install(), std::make_unique<Impl>())) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Step(float dt) {
  Impl& w = *impl_;
  // Written as !(dt > 0) so that NaN, which fails any comparison, is refused too. A refused step
  // leaves the previous events and the queued moves untouched.
  if (!(dt > 0.f) || !Finite(dt)) {
    Fail("Step", Str("time step must be positive and finite, got ", dt));
    return;
  }
  // Must come before the simulation, because shapes and bodies may have been destroyed since the
  // last step and the lists hold bare slot numbers.
  w.RefreshLists();
  // Damping and joint break forces are both converted using the step length. The comparison is
  // exact, so a caller whose dt varies pays for this conversion on each change.
  if (dt != w.dampingDt) {
    w.dampingDt = dt;
    for (BodyRec& b : w.bodies)
      if (b.alive) w.ApplyDamping(b);
    for (JointRec& j : w.joints)
      if (j.alive) w.ApplyBreakForce(j);
  }
  // Spans returned earlier by TriggerEvents and CollisionEvents view these buffers, so they are
  // good only until the next Step. Exits queued between steps go in first.
  w.triggerEvents.clear();
  w.collisionEvents.clear();
  w.triggerEvents.insert(w.triggerEvents.end(), w.pendingExits.begin(), w.pendingExits.end());
  w.pendingExits.clear();

  // Bullet derives a kinematic body's velocity from its last pose to this one at the start of the step.
  for (uint32_t i : w.movers) {
    BodyRec& b = w.bodies[i];
    // moveQueued decides, not the list. A body that is moved, teleported and moved again is listed
    // twice: the first entry applies the target and clears the flag, and the second is skipped.
    // Destroyed bodies and reused slots drop out the same way.
    if (!b.alive || !b.moveQueued) continue;
    b.moveQueued = false;
    if (b.type != BodyType::Kinematic) continue;
    b.rb->setWorldTransform(b.moveTarget * b.comFrame);
    // The triggers go to the target before the step as well, so overlaps are tested where the body
    // is going to be.
    w.PlaceTriggers(b, b.moveTarget);
  }
  w.movers.clear();

  w.stepDt = dt;
  // Zero substeps tells Bullet to advance by exactly dt in one step, without its own time
  // accumulator or interpolation.
  w.world->stepSimulation(dt, 0, dt);

  for (uint32_t s : w.followers) {
    ShapeRec& sh = w.shapes[s];
    const BodyRec& b = w.bodies[sh.body];
    // Sleeping bodies have not moved, so their triggers are already in place.
    if (b.rb->isActive()) sh.trigger->setWorldTransform(w.PoseOf(b) * sh.local);
  }
}

void PhysicsWorld::SetGravity(Vector3 gravity) {
  if (!Finite(gravity)) return Fail("SetGravity", "gravity is not finite");
  impl_->world->setGravity(ToBt(gravity));
  for (BodyRec& b : impl_->bodies)
    if (b.alive && b.type == BodyType::Dynamic && b.useGravity) b.rb->activate(true);
}

Vector3 PhysicsWorld::Gravity() const { return FromBt(impl_->world->getGravity()); }

// The matrix is kept symmetric by writing both halves. Turning off 3 and 5 clears bit 5 (0x20) in
// mask 3 and bit 3 (0x08) in mask 5; for a layer against itself the same bit is written twice. An
// unchanged setting returns early and spares the reinsertion.
void PhysicsWorld::SetLayerCollision(int layerA, int layerB, bool collide) {
  if (layerA < 0 || layerA >= kPhysicsLayerCount || layerB < 0 || layerB >= kPhysicsLayerCount)
    return Fail("SetLayerCollision", Str("layers must be 0..31, got ", layerA, " and ", layerB));
  Impl& w = *impl_;
  if (w.LayersCollide(layerA, layerB) == collide) return;
  auto set = [&](int a, int b) {
    if (collide) w.layerMask[size_t(a)] |= 1u << b;
    else w.layerMask[size_t(a)] &= ~(1u << b);
  };
  set(layerA, layerB);
  set(layerB, layerA);
  // Existing broadphase pairs were admitted under the old matrix.
  for (uint32_t i = 0; i < w.bodies.size(); ++i) {
    const BodyRec& b = w.bodies[i];
    if (b.alive && (b.layer == layerA || b.layer == layerB)) w.Reinsert(i);
  }
}

// Out-of-range layers answer false without a log line, unlike the setter.
bool PhysicsWorld::LayersCollide(int layerA, int layerB) const {
  if (layerA < 0 || layerA >= kPhysicsLayerCount || layerB < 0 || layerB >= kPhysicsLayerCount) return false;
  return impl_->LayersCollide(layerA, layerB);
}

void PhysicsWorld::SetQueriesHitTriggers(bool hit) { impl_->queriesHitTriggers = hit; }
bool PhysicsWorld::QueriesHitTriggers() const { return impl_->queriesHitTriggers; }

std::span<const TriggerEvent> PhysicsWorld::TriggerEvents() const { return impl_->triggerEvents; }
std::span<const CollisionEvent> PhysicsWorld::CollisionEvents() const { return impl_->collisionEvents; }

// ---------------------------------------------------------------------------------------------------------
// Bodies

BodyHandle PhysicsWorld::CreateBody(const BodyDesc& desc) {
  Impl& w = *impl_;
  if (!Finite(desc.pose.position) || !ValidRotation(desc.pose.rotation)) {
    Fail("CreateBody", "pose is not finite");
    return {};
  }
  if (desc.layer < 0 || desc.layer >= kPhysicsLayerCount) {
    Fail("CreateBody", Str("layer must be 0..31, got ", desc.layer));
    return {};
  }
  float mass = desc.mass;
  if (!(mass > 0.f) || !Finite(mass)) {
    // A bad mass is reported only for dynamic bodies. Others quietly store 1, which matters only
    // if they later become dynamic.
    if (desc.type == BodyType::Dynamic) Fail("CreateBody", Str("mass must be positive, got ", mass, "; using 1"));
    mass = 1.f;
  }
  // Slots are reused, so each field below is written explicitly instead of trusting what the last
  // owner left behind.
  uint32_t slot = Allocate(w.bodies, w.freeBodies);
  BodyRec& b = w.bodies[slot];
  b.type = desc.type;
  b.mass = mass;
  b.drag = Finite(desc.drag) ? std::max(0.f, desc.drag) : 0.f;
  b.angularDrag = Finite(desc.angularDrag) ? std::max(0.f, desc.angularDrag) : 0.f;
  b.useGravity = desc.useGravity;
  b.constraints = desc.constraints & RigidbodyConstraints::FreezeAll;
  b.layer = desc.layer;
  b.detectCollisions = true;
  b.user = desc.user;
  b.explicitCom = false;
  b.comFrame.setIdentity();
  b.moveQueued = false;
  b.shapes.clear();
  b.solid.clear();
  b.joints.clear();
  // Starts as a massless body with the empty shape; Rebuild gives it the real type, mass and
  // gravity.
  btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, &w.emptyShape);
  b.rb = std::make_unique<btRigidBody>(info);
  b.rb->setUserIndex(int(slot));
  // Marks the object as a body and not a trigger for ShapeOf and the filter.
  b.rb->setUserIndex2(kNoShape);
  b.rb->setSleepingThresholds(kSleepLinear, kSleepAngular);
  // With comFrame still the identity, Bullet's transform equals the body pose, which is what
  // Rebuild reads back as its starting point.
  b.rb->setWorldTransform(ToBt(desc.pose));
  ++w.liveBodies;
  w.Rebuild(slot);
  w.constrainedDirty = true;
  return w.HandleOf(slot);
}

// The order matters: neighbours are woken while the body has a box, exits are recorded while its
// shapes are alive, joints go while the rigid body they refer to exists, and only after leaving
// the world are the Bullet objects freed.
void PhysicsWorld::DestroyBody(BodyHandle body) {
  Impl& w = *impl_;
  BodyRec* b = w.Body(body, "DestroyBody");
  if (!b) return;
  uint32_t slot = body.index;
  w.WakeTouching(slot);
  for (uint32_t s : b->shapes) w.ForgetShapePairs(s);
  // A copy, so that the loop does not depend on whether the calls inside it edit the body's joint
  // list.
  std::vector<uint32_t> joints = b->joints;
  for (uint32_t j : joints) {
    JointRec& jr = w.joints[j];
    if (!jr.alive) continue;
    // Joints that belong to this body are destroyed with it; those that belong to another body and
    // merely connect to this one are disconnected.
    if (jr.body == slot) w.DestroyJointSlot(j);
    else w.Disconnect(jr);
  }
  w.RemoveFromWorld(slot);
  for (uint32_t s : b->shapes) {
    ShapeRec& sh = w.shapes[s];
    sh.trigger.reset();
    sh.shape.reset();
    sh.alive = false;
    w.freeShapes.push_back(s);
  }
  b->shapes.clear();
  b->solid.clear();
  b->joints.clear();
  b->rb.reset();
  b->compound.reset();
  b->alive = false;
  b->moveQueued = false;
  w.freeBodies.push_back(slot);
  --w.liveBodies;
  w.followersDirty = w.constrainedDirty = true;
}

// Makes the same checks as Body but logs nothing, so it can be used to probe a handle that may be
// stale.
bool PhysicsWorld::IsValid(BodyHandle body) const {
  const Impl& w = *impl_;
  return body.valid() && body.index < w.bodies.size() && w.bodies[body.index].alive &&
         w.bodies[body.index].generation == body.generation;
}

int PhysicsWorld::BodyCount() const { return impl_->liveBodies; }

// A queued kinematic move is dropped, since its target was meant for the old type. The full
// rebuild is needed because triggers take their flags from the body's type and Bullet sorts bodies
// when they are added.
void PhysicsWorld::SetBodyType(BodyHandle body, BodyType type) {
  BodyRec* b = impl_->Body(body, "SetBodyType");
  if (!b || b->type == type) return;
  b->type = type;
  b->moveQueued = false;
  impl_->Rebuild(body.index);
  impl_->constrainedDirty = true;
}

BodyType PhysicsWorld::GetBodyType(BodyHandle body) const {
  BodyRec* b = impl_->Body(body, "GetBodyType");
  return b ? b->type : BodyType::Static;
}

// The shape of the inertia does not depend on mass, so ApplyMass is enough and no rebuild is
// needed. On static and kinematic bodies the value is only stored.
void PhysicsWorld::SetMass(BodyHandle body, float mass) {
  BodyRec* b = impl_->Body(body, "SetMass");
  if (!b) return;
  if (!(mass > 0.f) || !Finite(mass)) return Fail("SetMass", Str("mass must be positive, got ", mass));
  b->mass = mass;
  impl_->ApplyMass(*b);
  if (b->type == BodyType::Dynamic) b->rb->activate(true);
}

// Gives the stored mass, also for static and kinematic bodies, which Bullet itself holds at zero.
float PhysicsWorld::GetMass(BodyHandle body) const {
  BodyRec* b = impl_->Body(body, "GetMass");
  return b ? b->mass : 0.f;
}

void PhysicsWorld::SetDrag(BodyHandle body, float drag) {
  BodyRec* b = impl_->Body(body, "SetDrag");
  if (!b) return;
  if (!(drag >= 0.f) || !Finite(drag)) return Fail("SetDrag", Str("drag must be >= 0, got ", drag));
  b->drag = drag;
  impl_->ApplyDamping(*b);
}

float PhysicsWorld::GetDrag(BodyHandle body) const {
  BodyRec* b = impl_->Body(body, "GetDrag");
  return b ? b->drag : 0.f;
}

void PhysicsWorld::SetAngularDrag(BodyHandle body, float angularDrag) {
  BodyRec* b = impl_->Body(body, "SetAngularDrag");
  if (!b) return;
  if (!(angularDrag >= 0.f) || !Finite(angularDrag))
    return Fail("SetAngularDrag", Str("angular drag must be >= 0, got ", angularDrag));
  b->angularDrag = angularDrag;
  impl_->ApplyDamping(*b);
}

float PhysicsWorld::GetAngularDrag(BodyHandle body) const {
  BodyRec* b = impl_->Body(body, "GetAngularDrag");
  return b ? b->angularDrag : 0.f;
}

void PhysicsWorld::SetUseGravity(BodyHandle body, bool useGravity) {
  BodyRec* b = impl_->Body(body, "SetUseGravity");
  if (!b) return;
  b->useGravity = useGravity;
  impl_->ApplyGravityFlag(*b);
  if (b->type == BodyType::Dynamic) b->rb->activate(true);
}

bool PhysicsWorld::GetUseGravity(BodyHandle body) const {
  BodyRec* b = impl_->Body(body, "GetUseGravity");
  return b && b->useGravity;
}

void PhysicsWorld::SetConstraints(BodyHandle body, RigidbodyConstraints constraints) {
  BodyRec* b = impl_->Body(body, "SetConstraints");
  if (!b) return;
  // Bits outside FreezeAll are dropped, so the comparison with None in RefreshLists stays
  // meaningful.
  b->constraints = constraints & RigidbodyConstraints::FreezeAll;
  impl_->ApplyMass(*b);
}

RigidbodyConstraints PhysicsWorld::GetConstraints(BodyHandle body) const {
  BodyRec* b = impl_->Body(body, "GetConstraints");
  return b ? b->constraints : RigidbodyConstraints::None;
}

void PhysicsWorld::SetLayer(BodyHandle body, int layer) {
  BodyRec* b = impl_->Body(body, "SetLayer");
  if (!b) return;
  if (layer < 0 || layer >= kPhysicsLayerCount) return Fail("SetLayer", Str("layer must be 0..31, got ", layer));
  if (b->layer == layer) return;
  b->layer = layer;
  // The pairs present now were admitted under the old layer, so the body must pass the filter
  // again.
  impl_->Reinsert(body.index);
}

int PhysicsWorld::GetLayer(BodyHandle body) const {
  BodyRec* b = impl_->Body(body, "GetLayer");
  return b ? b->layer : 0;
}

void PhysicsWorld::SetDetectCollisions(BodyHandle body, bool detect) {
  BodyRec* b = impl_->Body(body, "SetDetectCollisions");
  if (!b || b->detectCollisions == detect) return;
  b->detectCollisions = detect;
  // The overlap filter tests this flag, so switching it off has to flush existing pairs, and
  // switching it on has to find them anew.
  impl_->Reinsert(body.index);
}

bool PhysicsWorld::GetDetectCollisions(BodyHandle body) const {
  BodyRec* b = impl_->Body(body, "GetDetectCollisions");
  return b && b->detectCollisions;
}

void PhysicsWorld::SetBodyUser(BodyHandle body, void* user) {
  if (BodyRec* b = impl_->Body(body, "SetBodyUser")) b->user = user;
}

void* PhysicsWorld::GetBodyUser(BodyHandle body) const {
  BodyRec* b = impl_->Body(body, "GetBodyUser");
  return b ? b->user : nullptr;
}

// localCenter is in body space. The compound's children are stored relative to the centre of mass,
// so moving it means a rebuild, while the body's pose stays the same.
void PhysicsWorld::SetCenterOfMass(BodyHandle body, Vector3 localCenter) {
  BodyRec* b = impl_->Body(body, "SetCenterOfMass");
  if (!b) return;
  if (!Finite(localCenter)) return Fail("SetCenterOfMass", "centre is not finite");
  b->explicitCom = true;
  b->explicitComLocal = ToBt(localCenter);
  impl_->Rebuild(body.index);
}

void PhysicsWorld::ResetCenterOfMass(BodyHandle body) {
  BodyRec* b = impl_->Body(body, "ResetCenterOfMass");
  if (!b || !b->explicitCom) return;
  b->explicitCom = false;
  impl_->Rebuild(body.index);
}

Vector3 PhysicsWorld::GetCenterOfMass(BodyHandle body) const {
  BodyRec* b = impl_->Body(body, "GetCenterOfMass");
  return b ? FromBt(b->comFrame.getOrigin()) : Vector3{};
}

Vector3 PhysicsWorld::GetWorldCenterOfMass(BodyHandle body) const {
  BodyRec* b = impl_->Body(body, "GetWorldCenterOfMass");
  // Bullet's body origin is the centre of mass, so no conversion through comFrame is needed.
  return b ? FromBt(b->rb->getCenterOfMassPosition()) : Vector3{};
}

Vector3 PhysicsWorld::GetVelocity(BodyHandle body) const {
  BodyRec* b = impl_->Body(body, "GetVelocity");
  return b ? FromBt(b->rb->getLinearVelocity()) : Vector3{};
}

void PhysicsWorld::SetVelocity(BodyHandle body, Vector3 velocity) {
  BodyRec* b = impl_->Body(body, "SetVelocity");
  // Velocity belongs to the solver only on dynamic bodies; on others the call is ignored without a
  // log line, even when the value is not finite.
  if (!b || b->type != BodyType::Dynamic) return;
  if (!Finite(velocity)) return Fail("SetVelocity", "velocity is not finite");
  // Multiplying by the linear factor zeroes the frozen axes at once.
  b->rb->setLinearVelocity(ToBt(velocity) * b->rb->getLinearFactor());
  // Setting zero does not wake a sleeping body, so code that clears velocity each frame does not
  // keep it awake.
  if (velocity.sqrMagnitude() > 0.f) b->rb->activate(true);
}

Vector3 PhysicsWorld::GetAngularVelocity(BodyHandle body) const {
  BodyRec* b = impl_->Body(body, "GetAngularVelocity");
  return b ? FromBt(b->rb->getAngularVelocity()) : Vector3{};
}

void PhysicsWorld::SetAngularVelocity(BodyHandle body, Vector3 radiansPerSecond) {
  BodyRec* b = impl_->Body(body, "SetAngularVelocity");
  if (!b || b->type != BodyType::Dynamic) return;
  if (!Finite(radiansPerSecond)) return Fail("SetAngularVelocity", "angular velocity is not finite");
  b->rb->setAngularVelocity(ToBt(radiansPerSecond) * b->rb->getAngularFactor());
  if (radiansPerSecond.sqrMagnitude() > 0.f) b->rb->activate(true);
}

namespace {

// World-space inertia times v: turns an angular acceleration into the torque that causes it.
btVector3 InertiaTimes(const btRigidBody& rb, const btVector3& v) {
  const btVector3& inv = rb.getInvInertiaDiagLocal();
  btVector3 inertia(inv.x() > 0 ? 1 / inv.x() : 0, inv.y() > 0 ? 1 / inv.y() : 0, inv.z() > 0 ? 1 / inv.z() : 0);
  const btMatrix3x3& r = rb.getWorldTransform().getBasis();
  return r * ((r.transpose() * v) * inertia);
}

}  // namespace

// Force and Acceleration pile up in Bullet until the next step; Impulse and VelocityChange alter
// the velocity at once. For mass 2, a value of 10 and dt 0.02, the speed gained before damping is
// 0.1 for Force, 0.2 for Acceleration, 5 for Impulse and 10 for VelocityChange.
void PhysicsWorld::AddForce(BodyHandle body, Vector3 force, ForceMode mode) {
  BodyRec* b = impl_->Body(body, "AddForce");
  if (!b || b->type != BodyType::Dynamic) return;
  if (!Finite(force)) return Fail("AddForce", "force is not finite");
  // A zero force returns before activate, so it does not wake the body.
  if (force.sqrMagnitude() == 0.f) return;
  btRigidBody& rb = *b->rb;
  btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::Force: rb.applyCentralForce(f); break;
    case ForceMode::Acceleration: rb.applyCentralForce(f * b->mass); break;
    case ForceMode::Impulse: rb.applyCentralImpulse(f); break;
    case ForceMode::VelocityChange: rb.applyCentralImpulse(f * b->mass); break;
  }
  rb.activate(true);
}

// Follows AddForce, with the inertia tensor in place of mass: the two modes that ignore mass first
// turn the wanted angular change into the torque that produces it.
void PhysicsWorld::AddTorque(BodyHandle body, Vector3 torque, ForceMode mode) {
  BodyRec* b = impl_->Body(body, "AddTorque");
  if (!b || b->type != BodyType::Dynamic) return;
  if (!Finite(torque)) return Fail("AddTorque", "torque is not finite");
  if (torque.sqrMagnitude() == 0.f) return;
  btRigidBody& rb = *b->rb;
  btVector3 t = ToBt(torque);
  switch (mode) {
    case ForceMode::Force: rb.applyTorque(t); break;
    case ForceMode::Acceleration: rb.applyTorque(InertiaTimes(rb, t)); break;
    case ForceMode::Impulse: rb.applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange: rb.applyTorqueImpulse(InertiaTimes(rb, t)); break;
  }
  rb.activate(true);
}

void PhysicsWorld::AddForceAtPosition(BodyHandle body, Vector3 force, Vector3 worldPoint, ForceMode mode) {
  BodyRec* b = impl_->Body(body, "AddForceAtPosition");
  if (!b || b->type != BodyType::Dynamic) return;
  if (!Finite(force) || !Finite(worldPoint)) return Fail("AddForceAtPosition", "force or point is not finite");
  if (force.sqrMagnitude() == 0.f) return;
  btRigidBody& rb = *b->rb;
  btVector3 f = ToBt(force);
  // Bullet wants the lever arm from the centre of mass, not from the body's origin.
  btVector3 rel = ToBt(worldPoint) - rb.getCenterOfMassPosition();
  switch (mode) {
    case ForceMode::Force: rb.applyForce(f, rel); break;
    // Scaling by mass makes the linear part independent of mass; the spin still depends on the
    // lever arm and the body's inertia.
    case ForceMode::Acceleration: rb.applyForce(f * b->mass, rel); break;
    case ForceMode::Impulse: rb.applyImpulse(f, rel); break;
    case ForceMode::VelocityChange: rb.applyImpulse(f * b->mass, rel); break;
  }
  rb.activate(true);
}

Vector3 PhysicsWorld::GetPointVelocity(BodyHandle body, Vector3 worldPoint) const {
  BodyRec* b = impl_->Body(body, "GetPointVelocity");
  if (!b) return {};
  if (!Finite(worldPoint)) {
    Fail("GetPointVelocity", "point is not finite");
    return {};
  }
  const btRigidBody& rb = *b->rb;
  // This is the linear velocity plus the angular velocity crossed with the offset from the centre
  // of mass.
  return FromBt(rb.getVelocityInLocalPoint(ToBt(worldPoint) - rb.getCenterOfMassPosition()));
}

namespace {

// Moves a body of whatever type at once and cancels a queued kinematic move. Linear and angular
// velocity are kept, so a falling body goes on falling at its new place.
void Teleport(PhysicsWorld::Impl& w, uint32_t slot, const btTransform& pose) {
  BodyRec& b = w.bodies[slot];
  b.moveQueued = false;
  w.WakeTouching(slot);  // around where it was
  btTransform t = pose * b.comFrame;
  b.rb->setWorldTransform(t);
  b.rb->setInterpolationWorldTransform(t);  // no swept velocity for kinematic bodies
  w.PlaceTriggers(b, pose);
  // The world does not refresh the boxes of inactive objects, so they are updated by hand. This
  // must precede the second WakeTouching, which searches around the box stored in the broadphase.
  w.world->updateSingleAabb(b.rb.get());
  for (uint32_t s : b.shapes)
    if (w.shapes[s].trigger) w.world->updateSingleAabb(w.shapes[s].trigger.get());
  w.WakeTouching(slot);  // and where it lands
  if (b.type == BodyType::Dynamic) b.rb->activate(true);
}

}  // namespace

// A kinematic body only records a target here and reaches it in the next Step, where Bullet
// derives a velocity that pushes others; until then GetPose returns the old pose. Other types are
// teleported at once.
void PhysicsWorld::MovePosition(BodyHandle body, Vector3 position) {
  Impl& w = *impl_;
  BodyRec* b = w.Body(body, "MovePosition");
  if (!b) return;
  if (!Finite(position)) return Fail("MovePosition", "position is not finite");
  if (b->type != BodyType::Kinematic) {
    btTransform pose = w.PoseOf(*b);
    pose.setOrigin(ToBt(position));
    return Teleport(w, body.index, pose);
  }
  // The first call since the last Step copies the current pose, so a lone MovePosition keeps the
  // rotation. A MoveRotation before the same Step edits the same target, so both apply; when one
  // call is repeated, the last value wins.
  if (!b->moveQueued) {
    b->moveTarget = w.PoseOf(*b);
    b->moveQueued = true;
    w.movers.push_back(body.index);
  }
  b->moveTarget.setOrigin(ToBt(position));
}

void PhysicsWorld::MoveRotation(BodyHandle body, Quaternion rotation) {
  Impl& w = *impl_;
  BodyRec* b = w.Body(body, "MoveRotation");
  if (!b) return;
  if (!ValidRotation(rotation)) return Fail("MoveRotation", "rotation is not a finite, non-zero quaternion");
  btQuaternion q = ToBt(rotation).normalized();
  if (b->type != BodyType::Kinematic) {
    btTransform pose = w.PoseOf(*b);
    pose.setRotation(q);
    return Teleport(w, body.index, pose);
  }
  if (!b->moveQueued) {
    b->moveTarget = w.PoseOf(*b);
    b->moveQueued = true;
    w.movers.push_back(body.index);
  }
  b->moveTarget.setRotation(q);
}

// Teleports kinematic bodies as well, so unlike MovePosition it gives them no velocity from the
// jump.
void PhysicsWorld::SetPose(BodyHandle body, const Pose& pose) {
  BodyRec* b = impl_->Body(body, "SetPose");
  if (!b) return;
  if (!Finite(pose.position) || !ValidRotation(pose.rotation)) return Fail("SetPose", "pose is not finite");
  Teleport(*impl_, body.index, ToBt(pose));
}

Pose PhysicsWorld::GetPose(BodyHandle body) const {
  BodyRec* b = impl_->Body(body, "GetPose");
  if (!b) return {};
  btTransform t = impl_->PoseOf(*b);
  return {FromBt(t.getOrigin()), FromBt(t.getRotation())};
}

// Static bodies also sit in ISLAND_SLEEPING, so the type test is what makes them answer false.
bool PhysicsWorld::IsSleeping(BodyHandle body) const {
  BodyRec* b = impl_->Body(body, "IsSleeping");
  return b && b->type == BodyType::Dynamic && b->rb->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::WakeUp(BodyHandle body) {
  BodyRec* b = impl_->Body(body, "WakeUp");
  if (b && b->type == BodyType::Dynamic) b->rb->activate(true);
}

// The velocities are cleared first, so the body does not resume its old motion when something
// wakes it.
void PhysicsWorld::Sleep(BodyHandle body) {
  BodyRec* b = impl_->Body(body, "Sleep");
  if (!b || b->type != BodyType::Dynamic) return;
  b->rb->setLinearVelocity(btVector3(0, 0, 0));
  b->rb->setAngularVelocity(btVector3(0, 0, 0));
  b->rb->setActivationState(ISLAND_SLEEPING);
}

// ---------------------------------------------------------------------------------------------------------
// Shapes

ShapeHandle PhysicsWorld::AddShape(BodyHandle body, const ShapeDesc& desc) {
  Impl& w = *impl_;
  if (!w.Body(body, "AddShape")) return {};
  ShapeRec built;
  // Built in a local record before a slot is taken, so a bad description leaves the world
  // unchanged.
  if (!MakeShape(desc, built, "AddShape")) return {};
  uint32_t slot = Allocate(w.shapes, w.freeShapes);
  ShapeRec& s = w.shapes[slot];
  // The move assignment overwrites the whole record. The slot's generation has to survive it, or
  // handles made for this slot would carry the wrong number.
  uint32_t generation = s.generation;
  s = std::move(built);
  s.generation = generation;
  s.alive = true;
  s.body = body.index;
  w.bodies[body.index].shapes.push_back(slot);
  w.Rebuild(body.index);
  return w.ShapeHandleOf(slot);
}

// Replaces the shape in place: slot and generation stay, so existing handles go on working. A
// description that cannot be built leaves the old shape untouched.
bool PhysicsWorld::SetShape(ShapeHandle shape, const ShapeDesc& desc) {
  Impl& w = *impl_;
  ShapeRec* s = w.Shape(shape, "SetShape");
  if (!s) return false;
  ShapeRec built;
  if (!MakeShape(desc, built, "SetShape")) return false;
  // Must happen before isTrigger is overwritten, because the exit events are sorted into trigger
  // and other by the old flag.
  if (built.isTrigger != s->isTrigger) w.ForgetShapePairs(shape.index);  // it becomes a different kind of pair
  uint32_t body = s->body;
  // The compound and any trigger object still point at the old shape until the rebuild swaps them.
  w.WakeTouching(body);
  w.RemoveFromWorld(body);
  std::unique_ptr<btCollisionShape> old = std::move(s->shape);
  s->shape = std::move(built.shape);
  s->mass = built.mass;
  s->local = built.local;
  s->isTrigger = built.isTrigger;
  s->user = built.user;
  w.Rebuild(body);
  // By now Rebuild has pointed the rigid body, compound or trigger object at the new shape, so
  // nothing refers to the old one.
  old.reset();
  return true;
}

// Tries MoveShape first, which keeps the body in the world; when that declines, the new pose is
// stored and the body rebuilt.
bool PhysicsWorld::SetShapePose(ShapeHandle shape, Vector3 center, Quaternion rotation) {
  Impl& w = *impl_;
  ShapeRec* s = w.Shape(shape, "SetShapePose");
  if (!s) return false;
  if (!Finite(center) || !ValidRotation(rotation)) {
    Fail("SetShapePose", "shape pose is not finite");
    return false;
  }
  btTransform local(ToBt(rotation).normalized(), ToBt(center));
  if (!w.MoveShape(shape.index, local)) {
    s->local = local;
    w.Rebuild(s->body);
  }
  return true;
}

void PhysicsWorld::RemoveShape(ShapeHandle shape) {
  Impl& w = *impl_;
  ShapeRec* s = w.Shape(shape, "RemoveShape");
  if (!s) return;
  uint32_t body = s->body;
  w.ForgetShapePairs(shape.index);
  w.WakeTouching(body);
  w.RemoveFromWorld(body);
  auto& list = w.bodies[body].shapes;
  // Erased from the list before Rebuild, which walks it to gather masses and children.
  list.erase(std::remove(list.begin(), list.end(), shape.index), list.end());
  // The rigid body may still use this shape directly or through its compound, so it lives until
  // Rebuild has swapped the pointer.
  std::unique_ptr<btCollisionShape> old = std::move(s->shape);
  s->trigger.reset();
  s->alive = false;
  w.Rebuild(body);
  old.reset();
  // The slot is offered for reuse last, once nothing in the body refers to it.
  w.freeShapes.push_back(shape.index);
}

// The silent counterpart of Shape, for handles that may already be stale.
bool PhysicsWorld::IsValid(ShapeHandle shape) const {
  const Impl& w = *impl_;
  return shape.valid() && shape.index < w.shapes.size() && w.shapes[shape.index].alive &&
         w.shapes[shape.index].generation == shape.generation;
}

BodyHandle PhysicsWorld::GetShapeBody(ShapeHandle shape) const {
  ShapeRec* s = impl_->Shape(shape, "GetShapeBody");
  return s ? impl_->HandleOf(s->body) : BodyHandle{};
}

void* PhysicsWorld::GetShapeUser(ShapeHandle shape) const {
  ShapeRec* s = impl_->Shape(shape, "GetShapeUser");
  return s ? s->user : nullptr;
}

}  // namespace ih
