#include "arcade/base/NavMeshExtensions.h"

#include <array>
#include <limits>

namespace ih {

float NavMeshExtensions::GetPathRemainingDistance(NavMeshAgent& agent) {
  constexpr float kNoPath = std::numeric_limits<float>::max();
  if (agent.pathPending() || agent.pathStatus() == NavMeshPathStatus::PathInvalid) return kNoPath;
  // Called every step by chasing enemies, so the corners go on the stack.
  std::array<Vector3, NavWorld::kMaxCorners> corners;
  const int n = agent.GetCorners(corners);
  if (n == 0) return kNoPath;
  float distance = 0.f;
  for (int i = 1; i < n; ++i) distance += Vector3::Distance(corners[static_cast<size_t>(i - 1)], corners[static_cast<size_t>(i)]);
  return distance;
}

}  // namespace ih
