#pragma once
// A simulated body. The colliders on its object and on child objects without a body of their own are
// its shapes. The fields are read before every physics step, so game code and designer data can set them
// directly; the methods act on the body at once.
#include <vector>

#include "engine/core/Component.h"
#include "engine/physics/PhysicsTypes.h"

namespace ih {

class Collider;
class PhysicsSystem;
class Transform;

// Stored for the renderer, which may smooth poses between steps; the simulation does not use it.
enum class RigidbodyInterpolation { None, Interpolate, Extrapolate };

class Rigidbody : public Behaviour {
 public:
  Rigidbody();
  ~Rigidbody() override;

  float mass = 1.f;
  float drag = 0.f;
  float angularDrag = 0.05f;
  bool useGravity = true;
  bool isKinematic = false;
  RigidbodyInterpolation interpolation = RigidbodyInterpolation::None;
  RigidbodyConstraints constraints = RigidbodyConstraints::None;  // world axes
  bool detectCollisions = true;

  Vector3 velocity() const;
  void set_velocity(Vector3 v);
  Vector3 angularVelocity() const;  // radians per second, world axes
  void set_angularVelocity(Vector3 radiansPerSecond);

  // Body space, relative to the transform's origin. Computed from the shapes until set.
  Vector3 centerOfMass() const;
  void set_centerOfMass(Vector3 localCenter);
  void ResetCenterOfMass();
  Vector3 worldCenterOfMass() const;

  // The body's pose: where the last step (or teleport) left it.
  Vector3 position() const;
  Quaternion rotation() const;
  // Teleport the body and its transform.
  void set_position(Vector3 p);
  void set_rotation(const Quaternion& q);

  void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(Vector3 localForce, ForceMode mode = ForceMode::Force);
  void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(Vector3 localTorque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(Vector3 force, Vector3 worldPosition, ForceMode mode = ForceMode::Force);
  // v + ω × (p − world centre of mass)
  Vector3 GetPointVelocity(Vector3 worldPoint) const;
  Vector3 GetRelativePointVelocity(Vector3 localPoint) const;

  // Kinematic: the body travels there during the next step, pushing what is in the way, and the
  // transform follows after it. Otherwise a teleport.
  void MovePosition(Vector3 position);
  void MoveRotation(const Quaternion& rotation);

  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  // The body in the world's PhysicsWorld; invalid while the component is disabled or inactive.
  BodyHandle handle() const { return body_; }

  void Awake() final;  // a pooled copy's body starts from its fields alone, as a fresh one does
  void OnEnable() final;
  void OnDisable() final;
  void OnDestroy() final;

 private:
  friend class PhysicsSystem;
  // Pushes changed fields into the body; false while it has none.
  bool Sync() const;

  // Field values the body has, to spot changes.
  struct Applied {
    float mass = 0, drag = 0, angularDrag = 0;
    bool useGravity = true, isKinematic = false, detectCollisions = true;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    int layer = 0;
  };

  PhysicsSystem* system_ = nullptr;
  BodyHandle body_;
  int32_t slot_ = -1;            // in the system's body list
  uint32_t seenVersion_ = 0;     // transform version the body matches
  mutable Applied applied_;
  bool explicitCenter_ = false;
  Vector3 center_;
  bool nested_ = false;          // another body up the hierarchy carries its transform
  bool moveQueued_ = false;      // kinematic move this step
  std::vector<Collider*> colliders_;  // those whose shapes are on this body
};

}  // namespace ih
