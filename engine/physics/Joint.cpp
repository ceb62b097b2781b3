/*
 * Keeps joints registered with the current PhysicsSystem while they are enabled, and describes
 * both joint kinds as a CharacterJointDesc.
 */
#include "engine/physics/Joint.h"

#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"

namespace ih {

Joint::~Joint() {
  if (system_) system_->Unregister(*this);
}

void Joint::OnEnable() {
  system_ = PhysicsSystem::Current();
  if (system_) system_->Register(*this);
}

void Joint::OnDisable() {
  if (system_) system_->Unregister(*this);
}

void Joint::OnDestroy() {
  if (system_) system_->Unregister(*this);
  // Cleared so that the destructor does not unregister the joint a second time.
  system_ = nullptr;
}

void Joint::set_connectedBody(Rigidbody* body) {
  connectedBody_ = body;
  // Called after the new body is stored, so the sync sees it; without a system only the field
  // changes.
  if (system_) system_->SyncJoint(*this);
}

CharacterJointDesc CharacterJoint::Describe() const {
  CharacterJointDesc d;
  d.anchor = anchor;
  d.axis = axis;
  d.swingAxis = swingAxis;
  d.lowTwistLimit = lowTwistLimit;
  d.highTwistLimit = highTwistLimit;
  d.swing1Limit = swing1Limit;
  d.swing2Limit = swing2Limit;
  return d;
}

CharacterJointDesc FixedJoint::Describe() const {
  CharacterJointDesc d;
  d.anchor = anchor;
  // With no room to twist or swing, the shared description acts as a rigid hold.
  d.lowTwistLimit = d.highTwistLimit = d.swing1Limit = d.swing2Limit = 0.f;
  return d;
}

}  // namespace ih
