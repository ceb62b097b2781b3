/*
 * Turns the obstacle's transform and shape fields into a hole in the navigation mesh and keeps
 * that hole in step with the object. Current takes a world-space snapshot, Moved compares two of
 * them, and Apply and Lift place and remove the hole. Step chooses between them from id_ and
 * waitingForRest_: carved, waiting for rest, or not carved.
 */
#include "engine/nav/NavMeshObstacle.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/nav/NavSystem.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_ENUM(NavMeshObstacleShape, {{"Capsule", 0}, {"Box", 1}});

IH_COMPONENT(NavMeshObstacle, Behaviour) {
  t.Field("shape", &NavMeshObstacle::shape);
  t.Field("center", &NavMeshObstacle::center);
  t.Field("size", &NavMeshObstacle::size);
  t.Field("radius", &NavMeshObstacle::radius);
  t.Field("height", &NavMeshObstacle::height);
  t.Field("carving", &NavMeshObstacle::carving);
  t.Field("carveOnlyStationary", &NavMeshObstacle::carveOnlyStationary);
  t.Field("carvingMoveThreshold", &NavMeshObstacle::carvingMoveThreshold);
  t.Field("carvingTimeToStationary", &NavMeshObstacle::carvingTimeToStationary);
}

NavMeshObstacle::Carve NavMeshObstacle::Current() const {
  const Transform& t = transform();
  const Vector3 s = t.lossyScale();
  const Vector3 centre = t.TransformPoint(center);
  Carve c;
  c.shape = shape;
  Vector3 f = t.forward();
  // With no horizontal heading left, the up axis supplies one: pitched down it points where
  // forward was, pitched up it points backwards and is negated.
  if (f.x * f.x + f.z * f.z < 1e-8f) f = t.up() * (f.y > 0.f ? -1.f : 1.f);  // pitched straight up or down
  c.yaw = std::atan2(f.x, f.z) * Mathf::Rad2Deg;
  if (shape == NavMeshObstacleShape::Box) {
    c.centre = centre;
    c.half = Vector3(std::fabs(size.x * s.x), std::fabs(size.y * s.y), std::fabs(size.z * s.z)) * 0.5f;
  } else {
    const float r = std::fabs(radius) * std::fmax(std::fabs(s.x), std::fabs(s.z));
    const float h = std::fabs(height * s.y);
    // The cylinder is placed by its bottom: a centre at y = 1 with height 2 gives y = 0.
    c.centre = centre - Vector3(0.f, h * 0.5f, 0.f);
    c.half = {r, h, 0.f};
  }
  return c;
}

bool NavMeshObstacle::Moved(const Carve& a, const Carve& b, float threshold) const {
  if (a.shape != b.shape) return true;
  if (Vector3::Distance(a.centre, b.centre) > threshold) return true;
  // The threshold covers only the centre; size changes have their own fixed tolerance.
  const Vector3 d = a.half - b.half;
  if (std::fabs(d.x) > 1e-3f || std::fabs(d.y) > 1e-3f || std::fabs(d.z) > 1e-3f) return true;
  // A cylinder looks the same however it turns.
  return a.shape == NavMeshObstacleShape::Box && std::fabs(Mathf::DeltaAngle(a.yaw, b.yaw)) > 0.5f;
}

void NavMeshObstacle::Apply(const Carve& c) {
  Lift();
  NavWorld& w = system_->nav_;
  // Returning before seen_ is recorded leaves an unset seenValid_ unset, so Step tries again.
  if (!w.HasMesh()) return;
  id_ = c.shape == NavMeshObstacleShape::Box ? w.AddBoxObstacle(c.centre, c.half, c.yaw)
                                              : w.AddCylinderObstacle(c.centre, c.half.x, c.half.y);
  carved_ = c;
  // A refused shape (logged) is not tried again until it changes.
  seen_ = c;
  seenValid_ = true;
}

void NavMeshObstacle::Lift() {
  if (id_ && system_) system_->nav_.RemoveObstacle(id_);
  id_ = {};
}

void NavMeshObstacle::OnEnable() {
  system_ = NavSystem::Current();
  if (!system_) return;
  system_->Add(*this);
  waitingForRest_ = false;
  seenValid_ = false;
  if (carving && !system_->MeshPending()) Apply(Current());
}

void NavMeshObstacle::OnDisable() {
  if (!system_) return;
  Lift();
  system_->Remove(*this);
  system_ = nullptr;
}

void NavMeshObstacle::AfterRebuild() {
  // Forget the id before Apply, whose Lift would otherwise remove by an id from before the
  // rebuild.
  id_ = {};
  waitingForRest_ = false;
  if (carving && isActiveAndEnabled()) Apply(Current());
}

void NavMeshObstacle::Step(float dt) {
  if (!carving) {
    Lift();
    waitingForRest_ = false;
    seenValid_ = false;
    return;
  }
  const Carve now = Current();
  if (id_) {
    // Compared with the carved shape, not the last step, so slow drift adds up: 0.04 a step passes
    // a 0.1 threshold on the third.
    if (!Moved(carved_, now, carvingMoveThreshold)) return;
    if (!carveOnlyStationary) {
      Apply(now);
      return;
    }
    Lift();
    waitingForRest_ = true;
    restedFor_ = 0.f;
    seen_ = now;
    return;
  }
  if (!waitingForRest_) {
    // Turned on since the last step, or refused and changed since.
    if (!seenValid_ || Moved(seen_, now, 0.f)) Apply(now);
    return;
  }
  // Rest means moving less than the threshold per second.
  if (Moved(seen_, now, carvingMoveThreshold * dt)) {
    // With threshold 0.1 and dt 0.02, a shift above 0.002 in one step restarts the count, as does
    // a box turning over half a degree.
    restedFor_ = 0.f;
  } else {
    restedFor_ += dt;
    if (restedFor_ >= carvingTimeToStationary) {
      waitingForRest_ = false;
      Apply(now);
    }
  }
  seen_ = now;
}

}  // namespace ih
