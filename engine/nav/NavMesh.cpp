/*
 * Answers one-off mesh queries by passing them to the current system's NavWorld and translating
 * the results. Each query resets its output first and looks the world up afresh, so nothing is
 * cached and a failure leaves no result from an earlier call.
 */
#include "engine/nav/NavMesh.h"

#include <cmath>

#include "engine/nav/NavSystem.h"

namespace ih {

namespace {
NavWorld* Mesh() {
  NavSystem* s = NavSystem::Current();
  return s && s->HasMesh() ? &s->navWorld() : nullptr;
}
}  // namespace

bool NavMesh::SamplePosition(Vector3 source, NavMeshHit& hit, float maxDistance, int) {
  hit = {};
  NavWorld* w = Mesh();
  if (!w || !std::isfinite(maxDistance) || maxDistance <= 0.f) return false;
  const auto p = w->SamplePosition(source, {maxDistance, maxDistance, maxDistance});
  // The search box reaches beyond maxDistance at its corners: with 1, a point offset by (0.9, 0,
  // 0.9) is inside the box but about 1.27 away.
  if (!p || Vector3::Distance(*p, source) > maxDistance) return false;
  hit.position = *p;
  hit.distance = Vector3::Distance(*p, source);
  hit.hit = true;
  return true;
}

bool NavMesh::Raycast(Vector3 source, Vector3 target, NavMeshHit& hit, int) {
  hit = {};
  NavWorld* w = Mesh();
  if (!w) {
    // Without a mesh the ray counts as blocked where it starts.
    hit.position = source;
    hit.hit = true;
    return true;
  }
  const NavRaycastHit r = w->Raycast(source, target);
  hit.position = r.position;
  hit.normal = r.normal;
  hit.distance = r.distance;
  hit.hit = r.hit;
  return r.hit;
}

bool NavMesh::CalculatePath(Vector3 source, Vector3 target, int, NavMeshPath& path) {
  path.corners.clear();
  path.status = NavMeshPathStatus::PathInvalid;
  NavWorld* w = Mesh();
  if (!w) return false;
  switch (w->CalculatePath(source, target, path.corners)) {
    case NavPathStatus::Complete: path.status = NavMeshPathStatus::PathComplete; break;
    case NavPathStatus::Partial: path.status = NavMeshPathStatus::PathPartial; break;
    case NavPathStatus::Invalid: return false;
  }
  return true;
}

}  // namespace ih
