// Character joints: a 6-DoF constraint with the linear axes locked and twist/swing limits.
#include <algorithm>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace ih {
namespace {

// x twist axis, y swing axis made orthogonal to it, z their cross product.
btMatrix3x3 JointBasis(Vector3 axis, Vector3 swingAxis) {
  btVector3 x = ToBt(axis);
  // A zero axis falls back to the x axis, because normalizing it would divide by zero.
  if (x.length2() < btScalar(1e-12)) x = btVector3(1, 0, 0);
  x.normalize();
  btVector3 y = ToBt(swingAxis);
  // Removes the part of the swing axis that lies along x. With x = (1, 0, 0) and a swing axis of
  // (1, 1, 0), the dot product is 1 and y becomes (0, 1, 0).
  y -= x * x.dot(y);
  // Nothing is left if the swing axis is zero or parallel to the twist axis; any perpendicular
  // direction then has to do.
  if (y.length2() < btScalar(1e-12)) {
    btVector3 z;
    btPlaneSpace1(x, y, z);
  }
  y.normalize();
  btVector3 z = x.cross(y);
  // btMatrix3x3 takes its values row by row, so this order puts x, y and z into the columns.
  return btMatrix3x3(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
}

void ApplyLimits(btGeneric6DofSpring2Constraint& c, const CharacterJointDesc& d) {
  auto rad = [](float deg) { return btScalar(deg * Mathf::Deg2Rad); };
  // Sorting first accepts limits given the wrong way round: low 30 and high -20 become the range
  // -20 to 30. The clamp keeps the angle away from 180 degrees, where it would wrap.
  float lo = Mathf::Clamp(std::min(d.lowTwistLimit, d.highTwistLimit), -177.f, 177.f);
  float hi = Mathf::Clamp(std::max(d.lowTwistLimit, d.highTwistLimit), -177.f, 177.f);
  // The middle axis of the Euler decomposition cannot pass a right angle.
  float swing1 = Mathf::Clamp(std::fabs(d.swing1Limit), 0.f, 89.f);
  float swing2 = Mathf::Clamp(std::fabs(d.swing2Limit), 0.f, 177.f);
  // Equal lower and upper limits lock an axis, so the two anchor points are held together.
  c.setLinearLowerLimit(btVector3(0, 0, 0));
  c.setLinearUpperLimit(btVector3(0, 0, 0));
  c.setAngularLowerLimit(btVector3(rad(lo), -rad(swing1), -rad(swing2)));
  c.setAngularUpperLimit(btVector3(rad(hi), rad(swing1), rad(swing2)));
}

bool ValidDesc(const CharacterJointDesc& d) {
  return Finite(d.anchor) && Finite(d.axis) && Finite(d.swingAxis) && Finite(d.lowTwistLimit) &&
         Finite(d.highTwistLimit) && Finite(d.swing1Limit) && Finite(d.swing2Limit);
}

}  // namespace

// Builds the constraint for a joint whose connected body is already set. The frame on the
// connected body is derived from the current poses, so the pose at this moment becomes zero twist
// and swing and the joint starts without a jump.
void PhysicsWorld::Impl::Connect(JointRec& j) {
  BodyRec& a = bodies[j.body];
  BodyRec& c = bodies[j.connected.index];
  j.frameB = PoseOf(c).inverse() * PoseOf(a) * j.frameA;
  // The stored frames are relative to the body poses, while Bullet measures from the centre of
  // mass, so comFrame is taken out of both.
  j.constraint = std::make_unique<btGeneric6DofSpring2Constraint>(
      *a.rb, *c.rb, a.comFrame.inverseTimes(j.frameA), c.comFrame.inverseTimes(j.frameB), RO_XYZ);
  ApplyLimits(*j.constraint, j.desc);
  ApplyBreakForce(j);
  // The flag turns off collision between the two linked bodies.
  world->addConstraint(j.constraint.get(), true);
  // The slot is found by pointer arithmetic, so j must be an element of joints and not a copy. The
  // owning body already has the slot in its list from CreateCharacterJoint.
  c.joints.push_back(uint32_t(&j - joints.data()));
  a.rb->activate(true);
  c.rb->activate(true);
}

// Undoes Connect but keeps the joint itself, its description and its place in the owner's list, so
// it can be connected again. Does nothing if there is no connected body.
void PhysicsWorld::Impl::Disconnect(JointRec& j) {
  if (!j.connected.valid()) return;
  uint32_t slot = uint32_t(&j - joints.data());
  if (j.constraint) {
    // The world holds a plain pointer to the constraint, so it has to be taken out before the
    // object is freed.
    world->removeConstraint(j.constraint.get());
    j.constraint.reset();
  }
  BodyRec& c = bodies[j.connected.index];
  // The connected body may be gone and its slot reused; the generation check keeps the list of a
  // new body untouched.
  if (c.alive && c.generation == j.connected.generation)
    c.joints.erase(std::remove(c.joints.begin(), c.joints.end(), slot), c.joints.end());
  j.connected = {};
  if (bodies[j.body].type == BodyType::Dynamic) bodies[j.body].rb->activate(true);
}

void PhysicsWorld::Impl::ApplyBreakForce(JointRec& j) {
  // Bullet compares the impulse of each constraint row with the threshold.
  if (j.constraint)
    j.constraint->setBreakingImpulseThreshold(std::isfinite(j.breakForce) ? btScalar(j.breakForce * dampingDt) : SIMD_INFINITY);
}

void PhysicsWorld::Impl::DestroyJointSlot(uint32_t slot) {
  JointRec& j = joints[slot];
  Disconnect(j);
  BodyRec& a = bodies[j.body];
  a.joints.erase(std::remove(a.joints.begin(), a.joints.end(), slot), a.joints.end());
  j.alive = false;
  freeJoints.push_back(slot);
}

// frameA and frameB are relative to the body poses and stay valid when a centre of mass moves, but
// the frames inside Bullet do not, so they are worked out again here.
void PhysicsWorld::Impl::UpdateJointFrames(uint32_t body) {
  for (uint32_t slot : bodies[body].joints) {
    JointRec& j = joints[slot];
    if (!j.constraint) continue;
    const BodyRec& a = bodies[j.body];
    const BodyRec& c = bodies[j.connected.index];
    j.constraint->setFrames(a.comFrame.inverseTimes(j.frameA), c.comFrame.inverseTimes(j.frameB));
  }
}

JointHandle PhysicsWorld::CreateCharacterJoint(BodyHandle body, BodyHandle connected, const CharacterJointDesc& desc) {
  Impl& w = *impl_;
  if (!w.Body(body, "CreateCharacterJoint")) return {};
  if (connected.valid() && !w.Body(connected, "CreateCharacterJoint")) return {};
  if (connected == body) {
    Fail("CreateCharacterJoint", "a joint cannot connect a body to itself");
    return {};
  }
  if (!ValidDesc(desc)) {
    Fail("CreateCharacterJoint", "joint description is not finite");
    return {};
  }
  // The checks come before this point, so a rejected call takes no slot. The slot may be a reused
  // one, which is why the fields below are all set again.
  uint32_t slot = Allocate(w.joints, w.freeJoints);
  JointRec& j = w.joints[slot];
  j.body = body.index;
  j.desc = desc;
  j.breakForce = SIMD_INFINITY;
  j.frameA = btTransform(JointBasis(desc.axis, desc.swingAxis), ToBt(desc.anchor));
  j.connected = {};
  j.constraint.reset();
  w.bodies[body.index].joints.push_back(slot);
  if (connected.valid()) {
    j.connected = connected;
    w.Connect(j);
  }
  return {slot, j.generation};
}

void PhysicsWorld::SetConnectedBody(JointHandle joint, BodyHandle connected) {
  Impl& w = *impl_;
  JointRec* j = w.Joint(joint, "SetConnectedBody");
  if (!j) return;
  if (connected.valid()) {
    if (!w.Body(connected, "SetConnectedBody")) return;
    if (connected.index == j->body) return Fail("SetConnectedBody", "a joint cannot connect a body to itself");
    // Connecting the same body again must leave the joint alone, since a reconnect would take the
    // current pose as the new zero.
    if (connected == j->connected) return;
  }
  w.Disconnect(*j);
  if (connected.valid()) {
    j->connected = connected;
    w.Connect(*j);
  }
}

BodyHandle PhysicsWorld::GetConnectedBody(JointHandle joint) const {
  JointRec* j = impl_->Joint(joint, "GetConnectedBody");
  return j ? j->connected : BodyHandle{};
}

void PhysicsWorld::SetJointBreakForce(JointHandle joint, float force) {
  JointRec* j = impl_->Joint(joint, "SetJointBreakForce");
  if (!j) return;
  // NaN needs its own test because it compares false with zero. Infinity passes and means
  // unbreakable.
  if (std::isnan(force) || force < 0.f) return Fail("SetJointBreakForce", Str("break force must be >= 0, got ", force));
  j->breakForce = force;
  impl_->ApplyBreakForce(*j);
}

bool PhysicsWorld::IsJointBroken(JointHandle joint) const {
  JointRec* j = impl_->Joint(joint, "IsJointBroken");
  // Bullet disables a constraint that went over its threshold but leaves it in place, so a broken
  // joint still has one. A joint without a connected body has none and does not count as broken.
  return j && j->constraint && !j->constraint->isEnabled();
}

void PhysicsWorld::DestroyJoint(JointHandle joint) {
  if (impl_->Joint(joint, "DestroyJoint")) impl_->DestroyJointSlot(joint.index);
}

bool PhysicsWorld::IsValid(JointHandle joint) const {
  const Impl& w = *impl_;
  return joint.valid() && joint.index < w.joints.size() && w.joints[joint.index].alive &&
         w.joints[joint.index].generation == joint.generation;
}

}  // namespace ih
