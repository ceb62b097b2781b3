#pragma once
// The world's navigation: one NavWorld built from the enabled NavMeshSurfaces, the agents and carving
// obstacles registered by their components, and the fixed step that moves the agents.
#include <vector>

#include "engine/core/World.h"
#include "engine/nav/NavWorld.h"

namespace ih {

class NavMeshAgent;
class NavMeshObstacle;
class NavMeshSurface;

class NavSystem final : public WorldSystem {
 public:
  explicit NavSystem(World& world);
  ~NavSystem() override;

  // The current world's system; null without a world.
  static NavSystem* Current();

  // Built first when a surface came or went since the last build.
  NavWorld& navWorld();
  bool HasMesh();

  // From every enabled surface, now. False (and no mesh) when nothing walkable came out.
  bool Rebuild();
  // From geometry given directly instead of the surfaces, for tools and levels made in code. Stays
  // until a surface comes or goes.
  bool Build(const NavBuildInput& input, const NavBuildSettings& settings);
  int buildCount() const { return buildCount_; }

  // The fixed step: Sync pushes hand-moved agents, changed parameters and obstacles in; Simulate
  // carves and steps the crowd (touching nothing but the navigation world, so it may run beside the
  // physics step); WriteBack moves and turns the agents' transforms.
  void OnFixedStepSync() override;
  bool SimulatesThisStep() override { return stepping_; }
  void OnFixedStepSimulate() override;
  void OnFixedStepWriteBack() override;

 private:
  friend class NavMeshAgent;
  friend class NavMeshObstacle;
  friend class NavMeshSurface;

  void EnsureBuilt();
  void AfterBuild();
  void Add(NavMeshAgent& a);
  void Remove(NavMeshAgent& a);
  void Add(NavMeshObstacle& o);
  void Remove(NavMeshObstacle& o);
  void Add(NavMeshSurface& s);
  void Remove(NavMeshSurface& s);
  template <typename T>
  static void AddTo(std::vector<T*>& list, T& item);
  template <typename T>
  static void RemoveFrom(std::vector<T*>& list, T& item);

  NavWorld nav_;
  std::vector<NavMeshAgent*> agents_;
  std::vector<NavMeshObstacle*> obstacles_;
  std::vector<NavMeshSurface*> surfaces_;
  bool dirty_ = false;
  bool building_ = false;
  bool stepping_ = false;  // from Sync to WriteBack of a step with a mesh
  int buildCount_ = 0;
};

}  // namespace ih
