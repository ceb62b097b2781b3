#pragma once
// The world's navigation: one NavWorld built from the enabled NavMeshSurfaces, the agents and carving
// obstacles registered by their components, and the fixed step that moves the agents.
//
// New surfaces are built as soon as the objects around them are all in place (the end of the scene load
// that made them, else the start of the next frame), on a background thread, from geometry gathered on
// the main thread: the frames go on meanwhile (a world that holds while loading shows them without
// running them). Whatever needs the mesh first (a query, an agent's destination, the fixed step) waits
// for that build, so what game code sees never depends on how fast it was.
#include <future>
#include <memory>
#include <vector>

#include "engine/core/World.h"
#include "engine/nav/NavWorld.h"

namespace ih {

class NavMeshAgent;
class NavMeshObstacle;
class NavMeshSurface;
struct NavGeometry;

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
  // True while a background build is under way after waiting up to `waitSeconds` for it.
  bool StillLoading(double waitSeconds) override;
  bool buildInBackground() const { return pending_ != nullptr; }
  void OnSceneLoaded() override;
  void OnFrameStart() override;
  void OnSceneUnloading() override;

  // The fixed step: Sync pushes hand-moved agents, changed parameters and obstacles in; Simulate
  // carves and steps the crowd (touching nothing but the navigation world, so it may run beside the
  // physics step); WriteBack moves and turns the agents' transforms.
  void OnFixedStepSync() override;
  bool SimulatesThisStep() override { return stepping_; }
  // The crowd update is the step's longest. Its sync reads agents' and obstacles' transforms only, which
  // physics' sync never writes.
  bool StepsOnWorker() const override { return true; }
  void OnFixedStepSimulate() override;
  void OnFixedStepWriteBack() override;

 private:
  friend class NavMeshAgent;
  friend class NavMeshObstacle;
  friend class NavMeshSurface;

  void EnsureBuilt();
  void AfterBuild();
  // Gathers the surfaces' geometry and settings; false (and a warning) when nothing is walkable.
  bool Gather(NavGeometry& geometry, NavBuildSettings& settings) const;
  void StartBuild();
  void FinishBuild();   // waits for the background build and puts it in place
  void DiscardBuild();  // waits for it and drops it
  // The mesh is about to change: agents and obstacles wait for the build to place them.
  bool MeshPending() const { return dirty_ || pending_ != nullptr; }
  void AwaitStart(NavMeshSurface& s);
  void StopAwaiting(NavMeshSurface& s);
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
  std::vector<NavMeshSurface*> awaiting_;  // enabled, not yet registered: see OnSceneLoaded and OnFrameStart
  void RegisterAwaiting();
  struct PendingBuild;
  std::unique_ptr<PendingBuild> pending_;
  bool dirty_ = false;
  bool building_ = false;
  bool stepping_ = false;  // from Sync to WriteBack of a step with a mesh
  int buildCount_ = 0;
};

}  // namespace ih
