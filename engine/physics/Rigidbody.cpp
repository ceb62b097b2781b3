/*
 * Game-facing calls on a body are forwarded to the PhysicsWorld body behind it, which exists only
 * while the component is registered with the current PhysicsSystem. Nearly every call goes through
 * Sync() first, so fields that game code has just changed reach the body before it is read or
 * acted on. Calls that depend on the centre of mass also flush pending work. With no body, setters
 * and forces mostly do nothing, while pose and centre getters fall back to the transform and the
 * stored centre.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsSystem.h"

namespace ih {

Rigidbody::Rigidbody() = default;

// OnDisable leaves system_ set, so slot_ is what tells whether the body is still listed.
Rigidbody::~Rigidbody() {
  if (system_ && slot_ >= 0) system_->Unregister(*this);
}

void Rigidbody::Awake() {
  explicitCenter_ = false;
  center_ = Vector3::zero();
}

void Rigidbody::OnEnable() {
  system_ = PhysicsSystem::Current();
  if (system_) system_->Register(*this);
}

void Rigidbody::OnDisable() {
  if (system_) system_->Unregister(*this);
}

// Clearing system_ makes the destructor skip its own Unregister and turns later calls into their
// no-body fallbacks.
void Rigidbody::OnDestroy() {
  if (system_) system_->Unregister(*this);
  system_ = nullptr;
}

// True guarantees that system_ is set and body_ is registered, so callers use both without further
// checks. It is const so that getters can push fields too.
bool Rigidbody::Sync() const {
  if (!system_ || slot_ < 0) return false;
  system_->SyncBody(const_cast<Rigidbody&>(*this));
  return true;
}

Vector3 Rigidbody::velocity() const { return Sync() ? system_->physics().GetVelocity(body_) : Vector3{}; }

void Rigidbody::set_velocity(Vector3 v) {
  if (Sync()) system_->physics().SetVelocity(body_, v);
}

Vector3 Rigidbody::angularVelocity() const {
  return Sync() ? system_->physics().GetAngularVelocity(body_) : Vector3{};
}

void Rigidbody::set_angularVelocity(Vector3 radiansPerSecond) {
  if (Sync()) system_->physics().SetAngularVelocity(body_, radiansPerSecond);
}

Vector3 Rigidbody::centerOfMass() const {
  if (!Sync()) return explicitCenter_ ? center_ : Vector3{};
  system_->FlushPending();  // the automatic centre comes from the shapes
  return system_->physics().GetCenterOfMass(body_);
}

// Stored before Sync() so the value is kept, and returned by centerOfMass(), even when there is no
// body.
void Rigidbody::set_centerOfMass(Vector3 localCenter) {
  explicitCenter_ = true;
  center_ = localCenter;
  if (Sync()) system_->physics().SetCenterOfMass(body_, localCenter);
}

void Rigidbody::ResetCenterOfMass() {
  explicitCenter_ = false;
  if (Sync()) system_->physics().ResetCenterOfMass(body_);
}

Vector3 Rigidbody::worldCenterOfMass() const {
  if (!Sync()) return transform().TransformPoint(explicitCenter_ ? center_ : Vector3{});
  system_->FlushPending();
  return system_->physics().GetWorldCenterOfMass(body_);
}

Vector3 Rigidbody::position() const { return Sync() ? system_->physics().GetPose(body_).position : transform().position(); }

Quaternion Rigidbody::rotation() const {
  return Sync() ? system_->physics().GetPose(body_).rotation : transform().rotation();
}

void Rigidbody::set_position(Vector3 p) {
  // Teleport takes a whole pose, so the half not being set is read back from the body.
  if (Sync()) system_->Teleport(*this, {p, system_->physics().GetPose(body_).rotation});
  else transform().set_position(p);
}

void Rigidbody::set_rotation(const Quaternion& q) {
  if (Sync()) system_->Teleport(*this, {system_->physics().GetPose(body_).position, q});
  else transform().set_rotation(q);
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
  if (Sync()) system_->physics().AddForce(body_, force, mode);
}

// A body turned 180 degrees about y turns a local force (0, 0, 1) into (0, 0, -1) in world space.
void Rigidbody::AddRelativeForce(Vector3 localForce, ForceMode mode) { AddForce(rotation() * localForce, mode); }

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
  if (Sync()) system_->physics().AddTorque(body_, torque, mode);
}

void Rigidbody::AddRelativeTorque(Vector3 localTorque, ForceMode mode) { AddTorque(rotation() * localTorque, mode); }

void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 worldPosition, ForceMode mode) {
  if (!Sync()) return;
  // The force's lever arm starts at the centre of mass, which pending shape changes can move.
  system_->FlushPending();
  system_->physics().AddForceAtPosition(body_, force, worldPosition, mode);
}

Vector3 Rigidbody::GetPointVelocity(Vector3 worldPoint) const {
  if (!Sync()) return {};
  system_->FlushPending();
  return system_->physics().GetPointVelocity(body_, worldPoint);
}

Vector3 Rigidbody::GetRelativePointVelocity(Vector3 localPoint) const {
  if (!Sync()) return {};
  Pose p = system_->physics().GetPose(body_);
  // The offset is from the body's origin, not its centre of mass: at (1, 0, 0) unrotated, local
  // (0, 2, 0) samples (1, 2, 0).
  return GetPointVelocity(p.position + p.rotation * localPoint);
}

void Rigidbody::MovePosition(Vector3 position) {
  if (!Sync()) return;
  // Tests the value the body was last given, which Sync() has just refreshed, not the public
  // field.
  if (!applied_.isKinematic) return system_->Teleport(*this, {position, system_->physics().GetPose(body_).rotation});
  system_->physics().MovePosition(body_, position);
  system_->QueueKinematicMove(*this);
}

void Rigidbody::MoveRotation(const Quaternion& rotation) {
  if (!Sync()) return;
  if (!applied_.isKinematic) return system_->Teleport(*this, {system_->physics().GetPose(body_).position, rotation});
  system_->physics().MoveRotation(body_, rotation);
  system_->QueueKinematicMove(*this);
}

void Rigidbody::Sleep() {
  if (Sync()) system_->physics().Sleep(body_);
}

void Rigidbody::WakeUp() {
  if (Sync()) system_->physics().WakeUp(body_);
}

bool Rigidbody::IsSleeping() const { return Sync() && system_->physics().IsSleeping(body_); }

}  // namespace ih
