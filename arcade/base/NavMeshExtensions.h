#pragma once
#include "engine/nav/NavMeshAgent.h"

namespace ih {

class NavMeshExtensions {
 public:
  // Along the corners of the agent's current path. 3.4028235e38 (no usable path) while the path is
  // being computed, when it is invalid or when it has no corners; a single corner gives 0.
  static float GetPathRemainingDistance(NavMeshAgent& agent);
};

}  // namespace ih
