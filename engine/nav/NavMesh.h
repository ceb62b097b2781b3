#pragma once
// One-off queries on the current world's navigation mesh, for AI decisions and tools.
#include "engine/math/Vector.h"
#include "engine/nav/NavMeshAgent.h"

namespace ih {

struct NavMeshHit {
  Vector3 position;
  Vector3 normal;  // of the mesh edge a ray stopped at
  float distance = 0.f;
  bool hit = false;
};

class NavMesh {
 public:
  static constexpr int AllAreas = -1;  // there is one walkable area; masks are accepted and ignored

  // The nearest mesh point within maxDistance of the source. False without a mesh or one that close.
  static bool SamplePosition(Vector3 sourcePosition, NavMeshHit& hit, float maxDistance, int areaMask = AllAreas);
  // Walks the straight line over the mesh; true when an edge stops it before the target (hit says where).
  static bool Raycast(Vector3 sourcePosition, Vector3 targetPosition, NavMeshHit& hit, int areaMask = AllAreas);
  // A path for the asking; false when there is none at all (the status then reads PathInvalid).
  static bool CalculatePath(Vector3 sourcePosition, Vector3 targetPosition, int areaMask, NavMeshPath& path);
};

}  // namespace ih
