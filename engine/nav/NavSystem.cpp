/*
 * Keeps the lists of surfaces, agents and obstacles that components register, and turns the
 * surfaces into one navigation mesh. Adding or removing a surface only sets dirty_; the next query
 * or fixed step then rebuilds through EnsureBuilt. Each build ends in AfterBuild, which lets
 * obstacles and agents register again. A fixed step runs as Sync, Simulate, WriteBack, with
 * stepping_ carrying from the first to the last whether there was a mesh.
 */
#include "engine/nav/NavSystem.h"

#include "engine/core/Log.h"
#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/NavMeshSurface.h"

namespace ih {

// Next to physics (100) in the fixed step; bodies and agents move separate objects.
IH_WORLD_SYSTEM(NavSystem, 150);

NavSystem::NavSystem(World&) {}

NavSystem::~NavSystem() {
  // Components can outlive the system only while the world tears down; they must not call back.
  for (NavMeshAgent* a : agents_) a->system_ = nullptr, a->id_ = {};
  for (NavMeshObstacle* o : obstacles_) o->system_ = nullptr, o->id_ = {};
  for (NavMeshSurface* s : surfaces_) s->system_ = nullptr;
}

NavSystem* NavSystem::Current() {
  World* w = World::CurrentOrNull();
  return w ? w->GetSystem<NavSystem>() : nullptr;
}

NavWorld& NavSystem::navWorld() {
  EnsureBuilt();
  return nav_;
}

bool NavSystem::HasMesh() {
  EnsureBuilt();
  return nav_.HasMesh();
}

void NavSystem::EnsureBuilt() {
  // The building_ test stops a query made during a build from starting a second one inside it.
  if (dirty_ && !building_) Rebuild();
}

bool NavSystem::Rebuild() {
  if (building_) return false;
  building_ = true;
  // Cleared before the outcome is known, so a failed build is not retried on every query, only
  // after a surface comes or goes.
  dirty_ = false;
  bool built = false;
  if (surfaces_.empty()) {
    nav_.Clear();
  } else {
    NavGeometry geometry;
    for (NavMeshSurface* s : surfaces_) CollectSurfaceGeometry(*s, geometry);
    // The first registered surface decides the settings for the whole mesh; the others are only
    // compared with it, and a difference is logged.
    const NavBuildSettings settings = surfaces_.front()->BuildSettings();
    for (size_t i = 1; i < surfaces_.size(); ++i) {
      const NavBuildSettings other = surfaces_[i]->BuildSettings();
      if (other.agentRadius != settings.agentRadius || other.agentHeight != settings.agentHeight ||
          other.maxSlope != settings.maxSlope || other.maxClimb != settings.maxClimb ||
          other.cellSize != settings.cellSize)
        Log::Warning(Str("NavMeshSurface '", surfaces_[i]->gameObject().name(), "' has build settings of its own; the mesh uses those of '",
                         surfaces_.front()->gameObject().name(), "'"));
    }
    if (geometry.indices.empty()) {
      Log::Warning(Str("NavMeshSurface: nothing to build from (", surfaces_.size(),
                       surfaces_.size() == 1 ? " surface" : " surfaces", ", no walkable geometry)"));
      nav_.Clear();
    } else {
      built = nav_.Build(geometry.Input(), settings);
    }
  }
  // Counts attempts, including failed builds and those that just cleared the mesh.
  ++buildCount_;
  building_ = false;
  AfterBuild();
  return built;
}

bool NavSystem::Build(const NavBuildInput& input, const NavBuildSettings& settings) {
  building_ = true;
  // Without this, the next EnsureBuilt would replace the given geometry with a mesh made from the
  // surfaces.
  dirty_ = false;
  const bool built = nav_.Build(input, settings);
  ++buildCount_;
  building_ = false;
  AfterBuild();
  return built;
}

void NavSystem::AfterBuild() {
  // Building dropped every crowd agent and carve; the components put theirs back.
  for (NavMeshObstacle* o : obstacles_) o->AfterRebuild();
  for (NavMeshAgent* a : agents_) a->AfterRebuild();
}

void NavSystem::OnFixedStepSync() {
  EnsureBuilt();
  stepping_ = nav_.HasMesh();
  if (!stepping_) return;
  const float dt = Time::fixedDeltaTime();
  for (NavMeshObstacle* o : obstacles_) o->Step(dt);
  for (NavMeshAgent* a : agents_) a->BeforeStep();
}

void NavSystem::OnFixedStepSimulate() { nav_.Update(Time::fixedDeltaTime()); }

void NavSystem::OnFixedStepWriteBack() {
  if (!stepping_) return;
  stepping_ = false;
  const float dt = Time::fixedDeltaTime();
  for (NavMeshAgent* a : agents_) a->AfterStep(dt);
}

template <typename T>
void NavSystem::AddTo(std::vector<T*>& list, T& item) {
  // An index of 0 or more means already listed, so adding twice does nothing.
  if (item.systemIndex_ >= 0) return;
  item.systemIndex_ = static_cast<int>(list.size());
  list.push_back(&item);
}

template <typename T>
void NavSystem::RemoveFrom(std::vector<T*>& list, T& item) {
  const int i = item.systemIndex_;
  if (i < 0 || i >= static_cast<int>(list.size()) || list[static_cast<size_t>(i)] != &item) return;
  // Constant-time removal that gives up list order: taking A from [A, B, C] leaves [C, B], with
  // C's index now 0.
  list[static_cast<size_t>(i)] = list.back();
  list[static_cast<size_t>(i)]->systemIndex_ = i;
  list.pop_back();
  // Must come last: when the item is itself the final entry, the line above the pop has just
  // written i back into it.
  item.systemIndex_ = -1;
}

void NavSystem::Add(NavMeshAgent& a) { AddTo(agents_, a); }
void NavSystem::Remove(NavMeshAgent& a) { RemoveFrom(agents_, a); }
void NavSystem::Add(NavMeshObstacle& o) { AddTo(obstacles_, o); }
void NavSystem::Remove(NavMeshObstacle& o) { RemoveFrom(obstacles_, o); }

void NavSystem::Add(NavMeshSurface& s) {
  for (NavMeshSurface* x : surfaces_)
    if (x == &s) return;
  surfaces_.push_back(&s);
  dirty_ = true;
}

void NavSystem::Remove(NavMeshSurface& s) {
  for (size_t i = 0; i < surfaces_.size(); ++i) {
    if (surfaces_[i] == &s) {
      // Erases in place rather than swapping with the last, because the order decides which
      // surface supplies the settings.
      surfaces_.erase(surfaces_.begin() + static_cast<std::ptrdiff_t>(i));
      dirty_ = true;
      return;
    }
  }
}

}  // namespace ih
