#pragma once
// The world: every live object, the frame loop and its fixed steps, destruction, scenes and time.
// One world is current at a time (the game's, or a test's).
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <typeindex>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/StepWorker.h"
#include "engine/routine/Routine.h"

namespace ih {

class World;

// A part of the engine that plugs into the frame loop (physics, navigation, tweens, preferences,
// rendering...). Systems register a factory once; every world makes its own instances.
class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  // The fixed step after FixedUpdate, in three phases. Sync and WriteBack run on the main thread in
  // system order. Simulate touches the system's own data only (no objects, no game code): with step
  // threads on, the last system simulating in a step runs on the step worker beside the others, and is
  // joined just before its own WriteBack (the systems before it write back meanwhile).
  virtual void OnFixedStepSync() {}       // push what game code changed into the simulation
  virtual bool SimulatesThisStep() { return false; }  // asked after Sync; true to get Simulate
  // True for the system with the step's longest simulation (the crowd): it syncs before every other
  // system and, with step threads on, its simulation goes to the step worker at once, so it runs beside
  // the others' syncs as well as their simulations. Its Sync must not touch what the others' Syncs
  // write. The last such system in order is the one.
  virtual bool StepsOnWorker() const { return false; }
  virtual void OnFixedStepSimulate() {}   // step the simulation
  virtual void OnFixedStepWriteBack() {}  // results back onto the objects
  virtual void OnFixedStepEvents() {}    // then deliver contact callbacks
  virtual void OnBeforeUpdate() {}       // after the Start pass, before Update: UI pointer events
  virtual void OnAfterUpdateRoutines() {}  // tweens
  virtual void OnRender() {}              // front end only
  virtual void OnEndOfFrame() {}          // after the pending scene load: SDK jobs, preferences commit
  virtual void OnSceneUnloading() {}      // before the objects of the old scene go
  virtual void OnSceneLoaded() {}
  // First thing in a frame, before the hold below: what was made before this frame is all in place.
  virtual void OnFrameStart() {}
  // Work started in the background (a navigation mesh): true while it is still under way after waiting
  // up to `waitSeconds` for it.
  virtual bool StillLoading(double waitSeconds) { (void)waitSeconds; return false; }
  virtual void OnObjectDestroying(GameObject&) {}
  virtual void OnApplicationPause(bool) {}
  virtual void OnApplicationQuit() {}
};

struct SystemRegistration {
  int order;  // lower runs first in every phase
  std::type_index type;
  std::function<std::unique_ptr<WorldSystem>(World&)> make;
};
void RegisterWorldSystem(SystemRegistration r);
// Deletes a template and its children (templates are not owned by the world).
void DeleteTemplateTree(GameObject* root);

// Copies of one template kept for reuse (see engine/reflect/ObjectPool.h): destroying a pooled copy
// parks it here, switched off and out of the world's lists, until Spawn hands it out again.
struct PoolShelf {
  Ref<GameObject> source;            // the template; a shelf whose template is gone is never used again
  std::vector<GameObject*> parked;   // roots, most recently parked last
};

class Scene {
 public:
  std::string name;
  int buildIndex = -1;
  bool isLoaded = false;
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World& Current();
  static World* CurrentOrNull() { return current_; }

  // One frame of `frameSeconds` real time.
  void Tick(float frameSeconds);

  // Threads for the fixed step's simulations: 1 runs them one after another on the main thread, 2 hands
  // one to the step worker. Either gives the same results. New worlds take the default: the
  // IRONHOLD_STEP_THREADS environment variable (1 or 2) when set, else 2 on a machine with two cores or more.
  void SetStepThreads(int threads) { stepThreads_ = threads < 2 ? 1 : 2; }
  int stepThreads() const { return stepThreads_; }
  static int DefaultStepThreads();
  static void SetDefaultStepThreads(int threads);  // 0 goes back to the environment and the machine
  std::thread::id stepWorkerThread() const { return stepWorker_.threadId(); }

  // With the hold on, a frame that finds a system still loading in the background waits a few
  // milliseconds for it and, when it is not done, shows the scene as it is (the systems' OnRender) and
  // runs nothing else: no clock moves, no callback runs, so the game is the same however long the
  // loading takes. Off (tests, tools), whatever needs the loaded data waits for it where it is needed.
  void SetHoldWhileLoading(bool on) { holdWhileLoading_ = on; }
  bool lastTickHeld() const { return lastTickHeld_; }
  static constexpr double kLoadingWaitSeconds = 0.004;

  // ---- objects
  void RegisterLive(GameObject* go);
  void Destroy(Object* obj, float delay = 0.f);
  void DestroyImmediate(Object* obj);
  void DontDestroyOnLoad(GameObject* go);
  template <typename T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
  template <typename T>
  T* FindObjectOfType(bool includeInactive = false) const;
  GameObject* FindWithTag(const std::string& tag) const;
  std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag) const;
  GameObject* Find(const std::string& nameOrPath) const;
  std::vector<GameObject*> RootObjects() const;
  size_t liveObjectCount() const { return liveCount_; }

  // Awake/OnEnable for a freshly built live tree (Instantiate and scene loading call this).
  void WakeTree(GameObject& root);
  // Callbacks when activity or enabled state changes.
  void OnActivated(GameObject& go);
  void OnDeactivated(GameObject& go);
  void OnBehaviourEnabled(Behaviour& b);
  void OnBehaviourDisabled(Behaviour& b);
  void RegisterBehaviour(Behaviour* b);

  // ---- pools (engine/reflect/ObjectPool.h builds on these)
  // The shelf for copies of `original`, made on first use.
  PoolShelf& ShelfFor(const GameObject& original);
  // A parked copy of the shelf's template, renumbered and registered as a fresh copy would be (new
  // instance ids in copy order, back in the live list and the callback lists, flags and placement as the
  // template's). Its fields are not copied and it is not woken: the caller does both. Null when none.
  GameObject* Unpark(PoolShelf& shelf);
  size_t parkedCount() const;

  // ---- routines
  RoutineScheduler& routines() { return routines_; }

  // ---- scenes
  Scene& activeScene() { return *activeScene_; }
  Scene& persistentScene() { return persistent_; }
  void RequestSceneLoad(const std::string& name);
  const std::string& pendingScene() const { return pendingScene_; }
  // Builds the objects of a scene by name; installed by the asset layer. Returns false when unknown.
  using SceneBuilder = std::function<bool(World&, const std::string& name)>;
  void SetSceneBuilder(SceneBuilder b) { sceneBuilder_ = std::move(b); }
  // Loads now (tests and the boot path); normally a load waits for the end of the frame. False when
  // the scene could not be built (the world is then left with an empty scene of that name) or when no
  // builder is installed (nothing changes).
  bool LoadSceneNow(const std::string& name);
  using SceneListener = std::function<void(const std::string&)>;
  void AddSceneLoadedListener(SceneListener l) { sceneListeners_.push_back(std::move(l)); }

  // ---- systems
  template <typename T>
  T* GetSystem() const {
    for (auto& s : systems_)
      if (auto* t = dynamic_cast<T*>(s.second.get())) return t;
    return nullptr;
  }
  template <typename T>
  T* AddSystem(std::unique_ptr<T> s, int order = 0) {
    T* raw = s.get();
    InsertSystem(std::move(s), order);
    return raw;
  }

  // ---- application
  void SendApplicationPause(bool paused);
  void SendApplicationFocus(bool focused);
  void SendApplicationQuit();

  // Work handed over from other threads; runs at the start of the next frame on the main thread.
  void PostToMainThread(std::function<void()> fn);

  // Objects the world deletes when it goes (templates made in code by tests and benchmarks).
  void KeepTemplateForTest(GameObject* templateRoot) { keptTemplates_.push_back(templateRoot); }

  // Every behaviour in creation order; null where one was removed since the last compaction.
  const std::vector<Behaviour*>& behaviours() const { return behaviours_; }

 private:
  friend class GameObject;
  void InsertSystem(std::unique_ptr<WorldSystem> s, int order);
  void RunStarts();
  void FixedStep();
  void ProcessDestroyQueue();
  void DestroyNow(GameObject* go);
  // The last part of DestroyNow for a pooled copy still shaped as its template: parks it instead.
  bool Park(GameObject* root, std::vector<GameObject*>& order);
  void DeleteParked();
  void DestroyComponentNow(Component* c);
  void Unlist(Behaviour* b);
  void DisableTree(GameObject& go);
  void UnlinkLive(GameObject* go);
  void CompactLists();
  void CompactLists_();
  uint64_t unwantedSeen_ = 0;
  size_t removedSinceCompact_ = 0;
  bool DoSceneLoad();  // false when the scene could not be built
  void RunMainThreadQueue();

  static World* current_;
  World* previous_ = nullptr;  // restored when this one goes (a test may nest a world)

  GameObject* firstLive_ = nullptr;
  GameObject* lastLive_ = nullptr;
  size_t liveCount_ = 0;

  std::vector<Behaviour*> behaviours_;    // creation order; null where removed
  // The same, per callback, dropping behaviours whose class does not override it.
  std::vector<Behaviour*> fixedList_, updateList_, lateList_;
  std::vector<Behaviour*> pendingStart_;  // awoken, not yet started

  struct PendingDestroy {
    Ref<Object> target;
    double at;  // game time
  };
  std::vector<PendingDestroy> destroyQueue_;
  // Reused by every pass over the queue, so destroying costs no new lists once they have grown.
  std::vector<PendingDestroy> dueScratch_, laterScratch_;
  std::vector<GameObject*> subtreeScratch_;  // pre-order of the subtree DestroyNow works on
  int destroyDepth_ = 0;                     // DestroyNow inside an OnDestroy gets lists of its own

  RoutineScheduler routines_;
  std::vector<std::pair<int, std::unique_ptr<WorldSystem>>> systems_;

  Scene persistent_{"DontDestroyOnLoad"};
  std::unique_ptr<Scene> activeScene_;
  std::string pendingScene_;
  SceneBuilder sceneBuilder_;
  std::vector<SceneListener> sceneListeners_;

  std::mutex mainQueueMutex_;
  std::vector<std::function<void()>> mainQueue_;

  std::vector<std::unique_ptr<PoolShelf>> shelves_;
  std::vector<GameObject*> wakeScratch_;  // children being woken, shared by nested WakeTree calls

  std::vector<GameObject*> keptTemplates_;
  int stepThreads_ = 1;
  bool holdWhileLoading_ = false;
  bool lastTickHeld_ = false;
  bool HoldForLoading();
  StepWorker stepWorker_;
  std::vector<WorldSystem*> simulating_;  // this step's, reused
  // Returns the one on the step worker, if any: `early` (synced before the others, already handed over
  // when `earlyOffloaded`) or else the last one simulating.
  WorldSystem* SimulateSystems(WorldSystem* early, bool earlySimulates, bool earlyOffloaded);
  void JoinStepWorker();
};

// ---- time --------------------------------------------------------------------------------------

class Time {
 public:
  static float deltaTime() { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
  static float unscaledDeltaTime() { return unscaledDeltaTime_; }
  static float fixedDeltaTime() { return fixedDeltaTime_; }
  static void set_fixedDeltaTime(float v) { fixedDeltaTime_ = v; }
  static float time() { return static_cast<float>(inFixedStep_ ? fixedTime_ : time_); }
  static double timeAsDouble() { return inFixedStep_ ? fixedTime_ : time_; }
  static float fixedTime() { return static_cast<float>(fixedTime_); }
  static float unscaledTime() { return static_cast<float>(unscaledTime_); }
  static float realtimeSinceStartup() { return static_cast<float>(unscaledTime_); }
  static float timeSinceLevelLoad() { return static_cast<float>(time_ - levelLoadTime_); }
  static uint64_t frameCount() { return frameCount_; }
  static float timeScale() { return timeScale_; }
  static void set_timeScale(float s) { timeScale_ = s < 0.f ? 0.f : s; }
  static bool inFixedStep() { return inFixedStep_; }
  // Longest frame the game clock accepts; longer frames are slowed down, as a hitch would be.
  static constexpr float kMaximumDeltaTime = 1.f / 3.f;

 private:
  friend class World;
  static void Reset();
  static inline float deltaTime_ = 0;
  static inline float unscaledDeltaTime_ = 0;
  static inline float fixedDeltaTime_ = 0.02f;
  static inline double time_ = 0;
  static inline double fixedTime_ = 0;
  static inline double unscaledTime_ = 0;
  static inline double levelLoadTime_ = 0;
  static inline uint64_t frameCount_ = 0;
  static inline float timeScale_ = 1;
  static inline bool inFixedStep_ = false;
};

class Application {
 public:
  static int targetFrameRate() { return targetFrameRate_; }
  static void set_targetFrameRate(int v) { targetFrameRate_ = v; }
  static const std::string& version() { return version_; }
  static void set_version(std::string v) { version_ = std::move(v); }
  static void Quit() { quitRequested_ = true; }
  static bool quitRequested() { return quitRequested_; }
  static void ClearQuit() { quitRequested_ = false; }
  static bool isPlaying() { return true; }
  static bool isFocused() { return focused_; }

 private:
  friend class World;
  static inline int targetFrameRate_ = -1;
  static inline std::string version_ = "0.1.0";
  static inline bool quitRequested_ = false;
  static inline bool focused_ = true;
};

class SceneManager {
 public:
  // Takes effect at the end of the current frame.
  static void LoadScene(const std::string& name) { World::Current().RequestSceneLoad(name); }
  static Scene& GetActiveScene() { return World::Current().activeScene(); }
};

// ---- free functions in the style game code expects -------------------------------------------

inline void Destroy(Object* obj, float delay = 0.f) {
  if (obj) World::Current().Destroy(obj, delay);
}
template <typename T>
void Destroy(const Ref<T>& r, float delay = 0.f) {
  Destroy(static_cast<Object*>(r.get()), delay);
}
inline void DestroyImmediate(Object* obj) {
  if (obj) World::Current().DestroyImmediate(obj);
}
inline void DontDestroyOnLoad(GameObject* go) { World::Current().DontDestroyOnLoad(go); }
inline void DontDestroyOnLoad(Component* c) { World::Current().DontDestroyOnLoad(&c->gameObject()); }

template <typename T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  return World::Current().FindObjectsOfType<T>(includeInactive);
}
template <typename T>
T* FindObjectOfType(bool includeInactive = false) {
  return World::Current().FindObjectOfType<T>(includeInactive);
}

template <typename T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  for (GameObject* g = firstLive_; g; g = g->nextLive_) {
    if (!includeInactive && !g->activeInHierarchy()) continue;
    for (Component* c : g->components())
      if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
  }
  return out;
}

template <typename T>
T* World::FindObjectOfType(bool includeInactive) const {
  for (GameObject* g = firstLive_; g; g = g->nextLive_) {
    if (!includeInactive && !g->activeInHierarchy()) continue;
    if (T* t = g->GetComponent<T>()) return t;
  }
  return nullptr;
}

// Registers a system type: IH_WORLD_SYSTEM(PhysicsSystem, 100);
#define IH_WORLD_SYSTEM_CAT2(a, b) a##b
#define IH_WORLD_SYSTEM_CAT(a, b) IH_WORLD_SYSTEM_CAT2(a, b)
#define IH_WORLD_SYSTEM(Type, Order)                                                                  \
  static const bool IH_WORLD_SYSTEM_CAT(ih_system_reg_, __LINE__) = [] {                                 \
    ::ih::RegisterWorldSystem(                                                                         \
        {Order, typeid(Type), [](::ih::World& w) -> std::unique_ptr<::ih::WorldSystem> { return std::make_unique<Type>(w); }}); \
    return true;                                                                                       \
  }()

}  // namespace ih
