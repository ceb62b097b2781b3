#pragma once
// Rigid-body world over Bullet. Knows nothing of scene objects: the component glue owns the mapping from
// colliders and rigid bodies to handles and keeps its pointers in the `user` fields.
//
// Units: world units, seconds, kilograms. Angles at this API are degrees, except angular velocity, which
// is radians per second. A body's pose is its transform origin, never its centre of mass.
//
// Calls with a stale handle or non-finite numbers log an error and do nothing (getters return zeros).
#include <memory>
#include <span>
#include <vector>

#include "engine/physics/PhysicsTypes.h"

namespace ih {

class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // One fixed step of exactly dt, then this step's events are readable until the next Step.
  void Step(float dt);

  void SetGravity(Vector3 gravity);
  Vector3 Gravity() const;

  // Symmetric; every pair collides by default.
  void SetLayerCollision(int layerA, int layerB, bool collide);
  bool LayersCollide(int layerA, int layerB) const;

  // Whether ray casts and overlap queries see trigger shapes (default false).
  void SetQueriesHitTriggers(bool hit);
  bool QueriesHitTriggers() const;

  // --- Bodies ---
  BodyHandle CreateBody(const BodyDesc& desc);
  // Overlapping triggers get Exit in the next Step's events; joints on it are destroyed or disconnected.
  void DestroyBody(BodyHandle body);
  bool IsValid(BodyHandle body) const;
  int BodyCount() const;

  void SetBodyType(BodyHandle body, BodyType type);
  BodyType GetBodyType(BodyHandle body) const;
  void SetMass(BodyHandle body, float mass);
  float GetMass(BodyHandle body) const;
  void SetDrag(BodyHandle body, float drag);
  float GetDrag(BodyHandle body) const;
  void SetAngularDrag(BodyHandle body, float angularDrag);
  float GetAngularDrag(BodyHandle body) const;
  void SetUseGravity(BodyHandle body, bool useGravity);
  bool GetUseGravity(BodyHandle body) const;
  void SetConstraints(BodyHandle body, RigidbodyConstraints constraints);
  RigidbodyConstraints GetConstraints(BodyHandle body) const;
  void SetLayer(BodyHandle body, int layer);
  int GetLayer(BodyHandle body) const;
  // Off: the body's shapes touch nothing and enter no trigger; queries still see them.
  void SetDetectCollisions(BodyHandle body, bool detect);
  bool GetDetectCollisions(BodyHandle body) const;
  void SetBodyUser(BodyHandle body, void* user);
  void* GetBodyUser(BodyHandle body) const;

  // Body space. Automatic (volume-weighted over solid shapes) until set; the inertia stays the one
  // computed from the shapes either way.
  void SetCenterOfMass(BodyHandle body, Vector3 localCenter);
  void ResetCenterOfMass(BodyHandle body);
  Vector3 GetCenterOfMass(BodyHandle body) const;
  Vector3 GetWorldCenterOfMass(BodyHandle body) const;

  Vector3 GetVelocity(BodyHandle body) const;
  void SetVelocity(BodyHandle body, Vector3 velocity);
  Vector3 GetAngularVelocity(BodyHandle body) const;  // rad/s, world axes
  void SetAngularVelocity(BodyHandle body, Vector3 radiansPerSecond);

  // Forces act on dynamic bodies only; kinematic ones ignore them.
  void AddForce(BodyHandle body, Vector3 force, ForceMode mode = ForceMode::Force);
  void AddTorque(BodyHandle body, Vector3 torque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(BodyHandle body, Vector3 force, Vector3 worldPoint, ForceMode mode = ForceMode::Force);
  // v + w x (p - world centre of mass)
  Vector3 GetPointVelocity(BodyHandle body, Vector3 worldPoint) const;

  // Kinematic: reaches the target during the next Step, so contacts see the motion. Otherwise a teleport.
  void MovePosition(BodyHandle body, Vector3 position);
  void MoveRotation(BodyHandle body, Quaternion rotation);
  // Teleport (game code moved the transform). Keeps the velocity; wakes the body and what touches it.
  void SetPose(BodyHandle body, const Pose& pose);
  Pose GetPose(BodyHandle body) const;

  bool IsSleeping(BodyHandle body) const;
  void WakeUp(BodyHandle body);
  void Sleep(BodyHandle body);

  // --- Shapes (the body's compound is rebuilt on every change) ---
  ShapeHandle AddShape(BodyHandle body, const ShapeDesc& desc);
  bool SetShape(ShapeHandle shape, const ShapeDesc& desc);
  // Moves the shape within its body, keeping its kind and size: cheaper than SetShape, allocates nothing.
  bool SetShapePose(ShapeHandle shape, Vector3 center, Quaternion rotation);
  // Overlapping triggers get Exit in the next Step's events.
  void RemoveShape(ShapeHandle shape);
  bool IsValid(ShapeHandle shape) const;
  BodyHandle GetShapeBody(ShapeHandle shape) const;
  void* GetShapeUser(ShapeHandle shape) const;

  // --- Joints ---
  // A character joint holding `body` to `connected` at the anchor. Without a connected body the joint
  // exists but constrains nothing.
  JointHandle CreateCharacterJoint(BodyHandle body, BodyHandle connected, const CharacterJointDesc& desc);
  // The connected anchor is taken from where the two bodies are now. An invalid handle clears it.
  void SetConnectedBody(JointHandle joint, BodyHandle connected);
  BodyHandle GetConnectedBody(JointHandle joint) const;
  // The joint gives way once holding the bodies together takes more than this force (newtons, over one
  // step); Infinity (the default) never breaks. A broken joint stays, holding nothing, until destroyed
  // or reconnected.
  void SetJointBreakForce(JointHandle joint, float force);
  bool IsJointBroken(JointHandle joint) const;
  void DestroyJoint(JointHandle joint);
  bool IsValid(JointHandle joint) const;

  // --- Queries (against poses as of the last Step or teleport) ---
  bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, uint32_t layerMask, ShapeHit& hit) const;
  // Every shape hit, nearest first. Returns the count.
  int RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, uint32_t layerMask,
                 std::vector<ShapeHit>& hits) const;
  // A sphere swept from `origin`; hits against shapes it already overlaps at the start are not reported.
  bool SphereCast(Vector3 origin, float radius, Vector3 direction, float maxDistance, uint32_t layerMask,
                  ShapeHit& hit) const;
  // The point of the shape nearest to `point` (the point itself when inside). False for a stale handle.
  bool ClosestPoint(ShapeHandle shape, Vector3 point, Vector3& closest) const;
  // Users of the shapes overlapping the sphere, each once, in a stable order. Returns the count.
  int OverlapSphere(Vector3 center, float radius, uint32_t layerMask, std::vector<void*>& users) const;

  // --- Events of the last Step ---
  // Exits caused by removing shapes or bodies come first: their users may already be gone, so compare
  // them, don't dereference them.
  std::span<const TriggerEvent> TriggerEvents() const;
  std::span<const CollisionEvent> CollisionEvents() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace ih
