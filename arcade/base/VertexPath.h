#pragma once
// A line of points walked by distance, for things that stand along a designer's path (a queue). The
// points are kept in the local space of the node they were drawn on and read through it at each use,
// so a path inside a building that grows in, or is moved, stays on its building. Distances outside
// 0..length are clamped to the ends.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"

namespace ih {

class VertexPath {
 public:
  VertexPath() = default;
  VertexPath(std::vector<Vector3> localPoints, const Transform* space);

  bool empty() const { return points_.empty(); }
  float length() const;  // world units
  Vector3 GetPointAtDistance(float distance) const;
  // Facing along the path at that distance (up is world up); at a corner, the way of the leg after it.
  Quaternion GetRotationAtDistance(float distance) const;
  Vector3 endPoint() const { return GetPointAtDistance(length()); }

 private:
  Vector3 World(size_t i) const;
  std::vector<Vector3> points_;
  Ref<Transform> space_;
};

// The path a designer draws on an object: `points` in the object's local space, in walking order.
class WalkPath : public Behaviour {
 public:
  std::vector<Vector3> points;

  VertexPath path() const { return VertexPath(points, &transform()); }
};

}  // namespace ih
