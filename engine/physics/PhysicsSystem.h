#pragma once
// Keeps a world's PhysicsWorld in step with its scene: bodies for Rigidbodies, shapes for colliders,
// constraints for joints. Each fixed step it pushes what game code changed (fields, transforms it moved,
// added and removed components) into the simulation, steps it, writes the bodies' poses back to their
// transforms, then delivers trigger and collision callbacks.
//
// Trigger enter/stay/exit and collision enter go to every enabled behaviour on the collider's object and,
// when the collider is a shape of a body on another object, on that body's object; the other side
// receives the same with the roles swapped. A collider that is disabled or deactivated while touching a
// trigger gets its exits at the next step; one being destroyed sends them at once to the other side only.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"

namespace ih {

class Collider;
class Joint;
class MeshLibrary;
class PhysicsSettings;
class Rigidbody;

class PhysicsSystem : public WorldSystem {
 public:
  explicit PhysicsSystem(World& world);
  ~PhysicsSystem() override;

  // The current world's system, or null (with an error logged when `complain`).
  static PhysicsSystem* Current(bool complain = true);

  PhysicsWorld& physics() { return physics_; }
  const PhysicsWorld& physics() const { return physics_; }

  // The fixed step: Sync pushes game code's changes in, Simulate steps Bullet (touching nothing but the
  // simulation, so it may run beside the crowd), WriteBack writes poses back and breaks joints.
  void OnFixedStepSync() override;
  bool SimulatesThisStep() override { return true; }
  void OnFixedStepSimulate() override;
  void OnFixedStepWriteBack() override;
  void OnFixedStepEvents() override;
  void OnSceneUnloading() override { unloading_ = true; }
  void OnSceneLoaded() override { unloading_ = false; }

  // Builds shapes for colliders added or changed since the last step. Queries call it.
  void FlushPending();
  // FlushPending, then pushes changed fields and moved transforms into the bodies.
  void SyncTransforms();
  void ApplySettings(const PhysicsSettings& settings);

  // Meshes for MeshCollider names, relative to the assets folder.
  MeshLibrary& meshes();

  // Query scratch, so the static queries allocate nothing once warm.
  std::vector<ShapeHit>& hitScratch() { return hits_; }
  std::vector<void*>& userScratch() { return users_; }

  // --- Component hooks ---
  enum class Leave {
    Deferred,  // disabled or deactivated: its trigger exits go out at the next step
    Now,       // being destroyed: the other sides get their exits at once
    Silent,    // torn down where no callback may run
  };
  void Register(Rigidbody& rb);
  void Unregister(Rigidbody& rb);
  void Register(Collider& c);
  void Unregister(Collider& c, Leave how);
  void Forget(Collider& c, Leave how);  // last call before it is deleted
  void MarkDirty(Collider& c);
  void Register(Joint& j);
  void Unregister(Joint& j);
  // `complain`: at a step, when a missing body is no longer just not added yet.
  void SyncJoint(Joint& j, bool complain = false);
  void SyncBody(Rigidbody& rb);  // fields and transform, before a call that acts on the body
  void Teleport(Rigidbody& rb, const Pose& pose);  // body and transform
  void QueueKinematicMove(Rigidbody& rb);

 private:
  struct TriggerPair {
    uint64_t lo, hi;  // instance ids, lo < hi
    Collider* a;      // the collider with id lo
    Collider* b;
    bool seen;
    // Sides (1: a, 2: b) that heard the enter to the end; only they are owed an exit.
    uint8_t heard;
  };
  struct TriggerCall {
    TriggerEventKind kind;
    Ref<Collider> a, b;  // a's side hears first
    uint64_t lo, hi;
    uint8_t sides = 3;   // 1: a's side hears it, 2: b's
  };
  struct CollisionCall {
    Ref<Collider> a, b;
    Vector3 relativeVelocity;  // vA - vB
    Vector3 point, normal;     // normal from B towards A
  };

  template <typename T>
  static void SwapRemove(std::vector<T*>& list, T& item);
  void Build(Collider& c);
  void DropShape(Collider& c);
  bool DescribeInBody(Collider& c, const Transform& bodyTransform, ShapeDesc& out, Vector3& scale);
  void CheckCollider(Collider& c);
  void Update(Collider& c, const ShapeDesc& d, Vector3 scale);  // a built shape to its new description
  bool OwnerStillHolds(const Collider& c) const;
  void WriteBack();
  void Write(Rigidbody& rb);
  void UpdateNesting(GameObject& root);
  void MarkSubtreeDirty(GameObject& root);
  void CheckBrokenJoints();

  size_t FindPair(uint64_t lo, uint64_t hi) const;
  void EndPairs(Collider& c, Leave how);
  void DeliverQueuedExits(Collider& c, bool deliver);  // or just drop them
  // Enters and stays (lo, hi given) stop once a callback ends their pair.
  void DeliverTrigger(TriggerEventKind kind, Collider& self, Collider& other, uint64_t lo = 0, uint64_t hi = 0);
  void DeliverTriggerBothWays(const TriggerCall& call);
  void DeliverCollision(Collider& self, Collider& other, const Collision& collision);

  World& world_;
  PhysicsSystem* previous_ = nullptr;
  PhysicsWorld physics_;
  std::unique_ptr<MeshLibrary> meshes_;
  std::string meshRoot_;

  std::vector<Rigidbody*> bodies_;
  std::vector<Collider*> colliders_;
  std::vector<Collider*> dirty_;
  std::vector<Joint*> joints_;
  std::vector<Rigidbody*> moved_;   // kinematic bodies with a move this step
  std::vector<Rigidbody*> nested_;  // scratch: bodies carried by another body's transform
  std::vector<Vector3> points_;     // scratch for hull points

  std::vector<TriggerPair> pairs_;  // sorted by (lo, hi)
  std::vector<TriggerCall> calls_;
  std::vector<TriggerCall> exits_;         // being delivered
  std::vector<TriggerCall> pendingExits_;  // for the next step
  std::vector<CollisionCall> collisions_;
  std::vector<ShapeHit> hits_;
  std::vector<void*> users_;
  bool unloading_ = false;
};

}  // namespace ih
