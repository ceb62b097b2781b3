#pragma once
// A crowd agent on its object. Joins the navigation system's crowd while enabled, at its transform's
// position snapped onto the mesh; the system moves it in the fixed step and writes its position and
// rotation back. Moving the transform by hand teleports the agent (keeping its destination).
#include <span>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Vector.h"
#include "engine/nav/NavWorld.h"

namespace ih {

class NavSystem;

enum class NavMeshPathStatus { PathComplete, PathPartial, PathInvalid };

// Detour has one avoidance setting per crowd, so every level other than none samples the same way.
enum class ObstacleAvoidanceType {
  NoObstacleAvoidance,
  LowQualityObstacleAvoidance,
  MedQualityObstacleAvoidance,
  GoodQualityObstacleAvoidance,
  HighQualityObstacleAvoidance,
};

struct NavMeshPath {
  std::vector<Vector3> corners;  // from the agent's position to the end of the path
  NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
  void ClearCorners() { corners.clear(); }
};

class NavMeshAgent : public Behaviour {
 public:
  // World units and seconds; changes take effect at the next fixed step.
  float speed = 3.5f;
  float angularSpeed = 120.f;  // degrees per second, turning towards the direction of motion
  float acceleration = 8.f;
  float stoppingDistance = 0.f;
  float radius = 0.5f;
  float height = 2.f;
  float baseOffset = 0.f;  // the transform sits this far above the agent's point on the mesh
  // The crowd always eases into the end of a path over two radii, so this only records the intent.
  bool autoBraking = true;
  bool updatePosition = true;
  bool updateRotation = true;
  ObstacleAvoidanceType obstacleAvoidanceType = ObstacleAvoidanceType::HighQualityObstacleAvoidance;
  int avoidancePriority = 50;  // kept for data; the crowd treats every agent alike

  // False without a place on the mesh or for a target with no mesh nearby. A target above or below
  // the mesh goes to the mesh point under or over it.
  bool SetDestination(Vector3 target);
  Vector3 destination() const;  // snapped; the agent's own position without a destination
  void set_destination(Vector3 target) { SetDestination(target); }
  bool pathPending() const;
  NavMeshPathStatus pathStatus() const;
  NavMeshPath path() const;
  // The current corners without allocating; returns the count written.
  int GetCorners(std::span<Vector3> out) const;
  float remainingDistance() const;  // along the path; infinity while unknown
  bool hasPath() const;
  bool isStopped() const { return stopped_; }
  void set_isStopped(bool stopped);
  // Teleports onto the mesh and drops the path; an agent that is not on the mesh yet joins there.
  bool Warp(Vector3 position);
  void ResetPath();

  Vector3 velocity() const;
  Vector3 desiredVelocity() const;
  bool isOnNavMesh() const;
  // The simulated position with the base offset, which the transform follows when updatePosition.
  Vector3 nextPosition() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class NavSystem;
  NavAgentParams Params() const;
  bool Joined() const;
  bool Join(Vector3 onMesh);   // false when off the mesh (warned once) or refused
  void Leave();
  void AfterRebuild();         // the old crowd is gone: join the new one where the transform is
  void BeforeStep();
  void AfterStep(float dt);
  Vector3 FeetOfTransform() const;

  NavSystem* system_ = nullptr;
  NavAgentId id_;
  int systemIndex_ = -1;
  bool stopped_ = false;
  bool hasDestination_ = false;  // kept across hand moves and rebuilds
  Vector3 destination_;
  NavAgentParams applied_;       // last parameters handed over, accepted or not
  uint32_t writtenVersion_ = 0;  // transform version after the system's last write
  bool warnedOffMesh_ = false;
};

}  // namespace ih
