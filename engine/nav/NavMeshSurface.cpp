#include "engine/nav/NavMeshSurface.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/nav/NavSystem.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {

// The numbers follow the order of the enumerators in the header and must stay in step with it.
IH_ENUM(CollectObjects, {{"All", 0}, {"Volume", 1}, {"Children", 2}});
IH_ENUM(NavMeshCollectGeometry, {{"RenderMeshes", 0}, {"PhysicsColliders", 1}});

IH_COMPONENT(NavMeshSurface, Behaviour) {
  t.Field("collectObjects", &NavMeshSurface::collectObjects);
  t.Field("size", &NavMeshSurface::size);
  t.Field("center", &NavMeshSurface::center);
  t.Field("layerMask", &NavMeshSurface::layerMask);
  t.Field("useGeometry", &NavMeshSurface::useGeometry);
  t.Field("agentRadius", &NavMeshSurface::agentRadius);
  t.Field("agentHeight", &NavMeshSurface::agentHeight);
  t.Field("maxSlope", &NavMeshSurface::maxSlope);
  t.Field("stepHeight", &NavMeshSurface::stepHeight);
  t.Field("cellSize", &NavMeshSurface::cellSize);
  t.Field("tileSize", &NavMeshSurface::tileSize);
}

IH_COMPONENT(NavMeshModifier, Behaviour) {
  t.Field("ignoreFromBuild", &NavMeshModifier::ignoreFromBuild);
  t.Field("notWalkable", &NavMeshModifier::notWalkable);
  t.Field("applyToChildren", &NavMeshModifier::applyToChildren);
}

NavBuildSettings NavMeshSurface::BuildSettings() const {
  NavBuildSettings s;
  s.agentRadius = agentRadius;
  s.agentHeight = agentHeight;
  s.maxSlope = maxSlope;
  s.maxClimb = stepHeight;
  // The default radius of 0.5 gives 0.25; the lower bound keeps a zero radius from giving a zero
  // cell.
  s.cellSize = cellSize > 0.f ? cellSize : std::max(0.05f, agentRadius * 0.5f);
  // At least two voxels per step, so a step of stepHeight is climbable rather than rounded away.
  s.cellHeight = std::clamp(stepHeight * 0.5f, 0.05f, 0.2f);
  s.tileSize = tileSize;
  return s;
}

void NavMeshSurface::Start() { Register(); }

void NavMeshSurface::Register() {
  if (NavSystem* awaiting = system_; awaiting && !registered_) awaiting->StopAwaiting(*this);
  if (!registered_ && isActiveAndEnabled()) {
    system_ = NavSystem::Current();
    if (system_) system_->Add(*this);
    registered_ = system_ != nullptr;
  }
}

void NavMeshSurface::OnEnable() {
  // The first build waits for the level's objects to be all in place: the end of the scene load that
  // made this surface, else the start of the next frame (or its Start, whichever comes first).
  if (started()) return Register();
  system_ = NavSystem::Current();
  if (system_) system_->AwaitStart(*this);
}

void NavMeshSurface::OnDisable() {
  if (system_) {
    if (registered_) system_->Remove(*this);
    else system_->StopAwaiting(*this);
  }
  registered_ = false;
  system_ = nullptr;
}

bool NavMeshSurface::BuildNavMesh() {
  // Joins first if needed; a disabled surface stays out, has no system and gets false.
  Start();
  return system_ ? system_->Rebuild() : false;
}

}  // namespace ih
