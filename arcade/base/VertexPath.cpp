/*
 * Walks a line of points leg by leg to turn a distance into a position or a facing. Each query
 * takes its points through World() and caches nothing, so lengths follow the node's current
 * transform.
 */
#include "arcade/base/VertexPath.h"

#include <algorithm>

#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(WalkPath, Behaviour) { t.Field("points", &WalkPath::points); }

VertexPath::VertexPath(std::vector<Vector3> localPoints, const Transform* space)
    : points_(std::move(localPoints)), space_(const_cast<Transform*>(space)) {}

Vector3 VertexPath::World(size_t i) const { return space_ ? space_->TransformPoint(points_[i]) : points_[i]; }

float VertexPath::length() const {
  float total = 0.f;
  for (size_t i = 1; i < points_.size(); ++i) total += Vector3::Distance(World(i - 1), World(i));
  return total;
}

Vector3 VertexPath::GetPointAtDistance(float distance) const {
  if (points_.empty()) return space_ ? space_->position() : Vector3::zero();
  float left = std::max(distance, 0.f);
  for (size_t i = 1; i < points_.size(); ++i) {
    const Vector3 a = World(i - 1), b = World(i);
    const float leg = Vector3::Distance(a, b);
    // With legs of 3 and 4, a distance of 5 leaves 2 for the second leg, which is halfway along
    // it. Legs of zero length are passed over, so nothing is divided by zero.
    if (left <= leg && leg > 0.f) return a + (b - a) * (left / leg);
    left -= leg;
  }
  return World(points_.size() - 1);
}

Quaternion VertexPath::GetRotationAtDistance(float distance) const {
  const float clamped = std::clamp(distance, 0.f, length());
  float walked = 0.f;
  Vector3 way;
  for (size_t i = 1; i < points_.size(); ++i) {
    const Vector3 a = World(i - 1), b = World(i);
    const float leg = Vector3::Distance(a, b);
    if (leg <= 0.f) continue;
    way = b - a;
    // Strictly less, so a distance exactly on a corner goes on to the next leg; at the path's end,
    // way keeps the last leg's direction.
    if (clamped < walked + leg) break;
    walked += leg;
  }
  if (way.sqrMagnitude() <= 0.f) return space_ ? space_->rotation() : Quaternion::identity();
  return Quaternion::LookRotation(way, Vector3::up());
}

}  // namespace ih
