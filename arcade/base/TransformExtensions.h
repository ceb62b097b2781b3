#pragma once
// Nearest-object searches and clearing a node's children.
#include <limits>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/math/Bounds.h"

namespace ih {

namespace detail {
template <typename T>
T* ClosestTarget(T* p) {
  return p;
}
template <typename T>
T* ClosestTarget(const Ref<T>& r) {
  return r.get();
}

// Visits in list order and keeps a candidate only when strictly nearer, so of equal distances the
// earlier one wins. Null entries (and emptied refs) are skipped.
template <typename List, typename Accept>
auto ClosestIn(const List& list, Vector3 position, Accept accept) {
  using Ptr = decltype(ClosestTarget(*list.begin()));
  Ptr best = nullptr;
  float bestDistance = std::numeric_limits<float>::max();
  for (const auto& entry : list) {
    Ptr candidate = ClosestTarget(entry);
    if (!candidate) continue;
    float d = Vector3::Distance(position, candidate->transform().position());
    if (accept(d) && d < bestDistance) {
      bestDistance = d;
      best = candidate;
    }
  }
  return best;
}
}  // namespace detail

class TransformExtensions {
 public:
  // Works for components and game objects alike (anything with a transform).
  template <typename T>
  static T* GetClosestObject(const std::vector<T*>& list, Vector3 position) {
    return detail::ClosestIn(list, position, [](float) { return true; });
  }
  template <typename T>
  static T* GetClosestObject(const std::vector<Ref<T>>& list, Vector3 position) {
    return detail::ClosestIn(list, position, [](float) { return true; });
  }
  // Only candidates inside the open ring farFrom < distance < range.
  template <typename T>
  static T* GetClosestObject(const std::vector<T*>& list, Vector3 position, float farFrom, float range) {
    return detail::ClosestIn(list, position, [=](float d) { return farFrom < d && d < range; });
  }
  template <typename T>
  static T* GetClosestObject(const std::vector<Ref<T>>& list, Vector3 position, float farFrom, float range) {
    return detail::ClosestIn(list, position, [=](float d) { return farFrom < d && d < range; });
  }

  // Direct children only; grandchildren are never candidates.
  static Transform* GetClosestTransform(const Transform& parent, Vector3 position, float farFrom);

  // Box in the root's local space around the two opposite corners of every mesh's own bounds (root and
  // descendants, depth first), starting from a zero box at the root's origin, which it always contains.
  // Only two corners per mesh: a child rotated against the root adds the box those two points span.
  static Bounds GetLocalBoundsForObject(const Transform& root);

  // Schedules every direct child for destruction (end of frame) and detaches them all at once, so the
  // node reports no children immediately and new ones can be built in the same frame.
  static void DestroyAllChildren(Transform& node);
  // Same as DestroyAllChildren: callers that asked for the immediate form rely on the same frame order.
  static void DestroyAllChildrenImmediate(Transform& node);
};

}  // namespace ih
