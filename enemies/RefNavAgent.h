#pragma once
// An enemy's proxy on the reference navigation mesh. The mesh lies in a frame shifted by the level's
// ground offset (Level::VerifiedPosition), so every position is converted on the way in and out.
// Heights in the reference frame always come from the agents' root: real heights mean nothing there.
#include "engine/core/Component.h"
#include "engine/math/Vector.h"

namespace ih {

class NavMeshAgent;

class RefNavAgent : public Behaviour {
 public:
  // The proxy's position in the real (visible) frame.
  Vector3 Position() const;
  void SetAgentSpeed(float _value);
  void SetAgentRadius(float _value);
  void SetDestination(Vector3 _targetPos);
  // Moves the proxy straight to the reference point of `_realPos`, keeping its destination.
  void Reposition(Vector3 _realPos);

  NavMeshAgent* agent() const;

 private:
  mutable Ref<NavMeshAgent> mAgent;  // found on first use
};

class NavMeshObstacle;

// A level obstacle's carving copy on the reference mesh.
class RefNavObstacle : public Behaviour {
 public:
  Ref<NavMeshObstacle> obstacle;
};

// Placed on the level's obstacles; the level makes their proxies when it starts.
class NavObstacleGenerator : public Behaviour {
 public:
  Ref<ih::RefNavObstacle> refNavObstacle;

  void Generate();
};

// The reference frame's offset: the level's ground offset, or zero without a level.
Vector3 NavReferenceOffset();
// The height proxies are made at: the agents' root's world height, or 0 without a manager.
float NavReferenceHeight();

}  // namespace ih
