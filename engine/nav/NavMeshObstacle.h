#pragma once
// A box or upright cylinder that cuts a hole into the navigation mesh while carving is on. The shape
// follows the object's position, yaw and lossy scale; tilt is ignored. Without carving it does nothing:
// the crowd only steers around other agents and the mesh's own edges.
#include "engine/core/Component.h"
#include "engine/math/Vector.h"
#include "engine/nav/NavWorld.h"

namespace ih {

class NavSystem;

enum class NavMeshObstacleShape { Capsule, Box };

class NavMeshObstacle : public Behaviour {
 public:
  NavMeshObstacleShape shape = NavMeshObstacleShape::Box;
  Vector3 center;                // object space
  Vector3 size{1.f, 1.f, 1.f};   // box
  float radius = 0.5f;           // capsule, carved as a cylinder
  float height = 2.f;            // capsule
  bool carving = false;
  // A moving obstacle lifts its hole and carves again once it has rested carvingTimeToStationary.
  bool carveOnlyStationary = true;
  float carvingMoveThreshold = 0.1f;
  float carvingTimeToStationary = 0.5f;

  // A hole for this obstacle is in the mesh or on its way in.
  bool isCarved() const { return static_cast<bool>(id_); }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class NavSystem;
  struct Carve {
    NavMeshObstacleShape shape = NavMeshObstacleShape::Box;
    Vector3 centre;  // box centre, or the cylinder's bottom centre
    Vector3 half;    // box half extents, or (radius, height, 0)
    float yaw = 0.f;
  };
  Carve Current() const;
  bool Moved(const Carve& from, const Carve& to, float threshold) const;
  void Apply(const Carve& c);
  void Lift();
  void Step(float dt);
  void AfterRebuild();

  NavSystem* system_ = nullptr;
  int systemIndex_ = -1;
  NavObstacleId id_;
  Carve carved_;
  Carve seen_;             // shape at the last step, to tell rest from motion
  bool seenValid_ = false;
  bool waitingForRest_ = false;
  float restedFor_ = 0.f;
};

}  // namespace ih
