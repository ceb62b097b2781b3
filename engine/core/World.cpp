/*
 * Drives a game world from frame to frame and controls how long its objects live. A new object
 * joins a linked list of live objects, its behaviours join per-callback lists, and each frame
 * walks those lists in a fixed order: time, fixed steps, updates, destruction, rendering, scene
 * load. Ordinary destruction is queued and carried out at set points in the frame, so the list
 * loops meet null slots instead of shifting entries. Plugged-in systems run beside the behaviours
 * in ascending order, and one system's simulation per fixed step may run on a worker thread.
 * Pooled objects take the same destruction path but end on a shelf, from which they are later
 * renumbered and registered again.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <string_view>
#include <thread>
#include <typeinfo>

#include "engine/core/Guard.h"
#include "engine/core/Log.h"

namespace ih {

World* World::current_ = nullptr;

namespace {
// A function-local static is built on first use, so registrations made by static initialisers in
// other files work whatever order those files are initialised in.
std::vector<SystemRegistration>& SystemRegistry() {
  static std::vector<SystemRegistration> r;
  return r;
}

// Systems are guarded like behaviours: front-end code (the autopilot) plugs in as a system too.
template <typename Systems, typename F>
void ForEachSystem(Systems& systems, const char* hook, F&& f) {
  for (auto& s : systems) Guarded(hook, nullptr, [&] { f(*s.second); });
}
}  // namespace

int gDefaultStepThreads = 0;  // 0: from the environment and the machine

// Deletes children before their parent. The child list is copied first, so the walk does not
// depend on what deleting a child does to the parent's own list.
void DeleteTemplateTree(GameObject* root) {
  std::vector<Transform*> kids = root->transform().children();
  for (Transform* k : kids) DeleteTemplateTree(&k->gameObject());
  delete root;
}

// Only worlds made after this call get the system, since the constructor reads the registry once.
void RegisterWorldSystem(SystemRegistration r) { SystemRegistry().push_back(std::move(r)); }

// The clock is static, so each new world starts it again from zero, whichever world was current
// before.
void Time::Reset() {
  deltaTime_ = unscaledDeltaTime_ = 0;
  fixedDeltaTime_ = 0.02f;
  time_ = fixedTime_ = unscaledTime_ = levelLoadTime_ = 0;
  frameCount_ = 0;
  timeScale_ = 1;
  inFixedStep_ = false;
}

// Worlds nest like a stack: the one current until now is remembered and comes back in the
// destructor. This world becomes current before the system factories run, so a factory can already
// reach it through World::Current().
World::World() {
  previous_ = current_;
  current_ = this;
  Time::Reset();
  Application::targetFrameRate_ = -1;
  Application::quitRequested_ = false;
  Application::focused_ = true;
  stepThreads_ = DefaultStepThreads();
  activeScene_ = std::make_unique<Scene>();
  activeScene_->name = "Untitled";
  activeScene_->isLoaded = true;
  // Sorts a copy, which leaves the registry in registration order. The stable sort keeps that
  // order among systems with equal order values.
  auto regs = SystemRegistry();
  std::stable_sort(regs.begin(), regs.end(), [](auto& a, auto& b) { return a.order < b.order; });
  for (auto& r : regs) InsertSystem(r.make(*this), r.order);
}

// The order of the steps matters: objects go while routines and systems still exist, because their
// destruction calls into both. Systems are then removed from the back, so the last in order goes
// first.
World::~World() {
  // Every live object goes with its callbacks, as at quit; then routines, then the systems.
  std::vector<GameObject*> roots = RootObjects();
  // A pooled copy that still matches its template lands on its shelf here instead of being
  // deleted, which is why the shelves are emptied only after this loop.
  for (GameObject* g : roots) DestroyNow(g);
  DeleteParked();  // while the systems their components talk to still exist
  routines_.StopEverything();
  destroyQueue_.clear();
  while (!systems_.empty()) systems_.pop_back();
  for (GameObject* t : keptTemplates_) DeleteTemplateTree(t);
  behaviours_.clear();
  fixedList_.clear();
  updateList_.clear();
  lateList_.clear();
  pendingStart_.clear();
  // A world that is not the current one leaves the pointer alone when it goes.
  if (current_ == this) current_ = previous_;
}

// The first source that gives an answer wins: the programmatic default, then the environment
// variable, then the core count. Any environment text other than exactly 1 or 2 is ignored.
int World::DefaultStepThreads() {
  if (gDefaultStepThreads > 0) return gDefaultStepThreads;
  if (const char* env = std::getenv("IRONHOLD_STEP_THREADS")) {
    if (std::string_view(env) == "1") return 1;
    if (std::string_view(env) == "2") return 2;
  }
  // hardware_concurrency may return 0 when the count is unknown; that falls to one thread.
  return std::thread::hardware_concurrency() >= 2 ? 2 : 1;
}

// Clamps to 0, 1 or 2: -3 becomes 0 (no override), 1 stays 1 and 8 becomes 2. Worlds that already
// exist keep their setting.
void World::SetDefaultStepThreads(int threads) { gDefaultStepThreads = threads <= 0 ? 0 : threads < 2 ? 1 : 2; }

World& World::Current() {
  if (!current_) {
    Log::Error("No world exists: create an ih::World first");
    std::terminate();
  }
  return *current_;
}

// Keeps systems_ sorted by order, which every phase relies on. upper_bound places a newcomer after
// those of equal order: with 0, 100, 100 in the list, another 100 goes last and another 0 goes
// second.
void World::InsertSystem(std::unique_ptr<WorldSystem> s, int order) {
  auto it = std::upper_bound(systems_.begin(), systems_.end(), order,
                             [](int o, const auto& p) { return o < p.first; });
  systems_.insert(it, {order, std::move(s)});
}

// ---- objects -----------------------------------------------------------------------------------

void World::RegisterLive(GameObject* go) {
  // Objects join at the tail, so walking from firstLive_ gives registration order; the searches
  // and RootObjects inherit it.
  go->scene_ = activeScene_.get();
  go->prevLive_ = lastLive_;
  go->nextLive_ = nullptr;
  if (lastLive_)
    lastLive_->nextLive_ = go;
  else
    firstLive_ = go;
  lastLive_ = go;
  ++liveCount_;
}

// Harmless for an object that is not in the list: with no predecessor and not being the head, it
// returns before the count changes. Clearing both links at the end makes a second call take that
// same exit.
void World::UnlinkLive(GameObject* go) {
  if (go->prevLive_)
    go->prevLive_->nextLive_ = go->nextLive_;
  else if (firstLive_ == go)
    firstLive_ = go->nextLive_;
  else
    return;  // not in the list
  if (go->nextLive_)
    go->nextLive_->prevLive_ = go->prevLive_;
  else
    lastLive_ = go->prevLive_;
  go->prevLive_ = go->nextLive_ = nullptr;
  --liveCount_;
}

// Each behaviour stores its own slot in every list it joins, so Unlist can clear the slots without
// searching. An index of -1 means it is not in that list.
void World::RegisterBehaviour(Behaviour* b) {
  b->listIndex_ = static_cast<int32_t>(behaviours_.size());
  behaviours_.push_back(b);
  // A class already known not to override a callback (a pooled copy coming back) skips its list.
  auto join = [b](std::vector<Behaviour*>& list, int32_t& index, bool wants) {
    index = wants ? static_cast<int32_t>(list.size()) : -1;
    if (wants) list.push_back(b);
  };
  join(fixedList_, b->fixedIndex_, b->wantsFixedUpdate_);
  join(updateList_, b->updateIndex_, b->wantsUpdate_);
  join(lateList_, b->lateIndex_, b->wantsLateUpdate_);
  b->pendingIndex_ = static_cast<int32_t>(pendingStart_.size());
  pendingStart_.push_back(b);
}

// enabledCalled_ pairs OnEnable with OnDisable: neither runs twice in a row. The flag changes
// before the callback, so a call that comes back here from inside OnEnable does nothing.
void World::OnBehaviourEnabled(Behaviour& b) {
  if (b.enabledCalled_) return;
  b.enabledCalled_ = true;
  Guarded("OnEnable", &b, [&] { b.OnEnable(); });
}

void World::OnBehaviourDisabled(Behaviour& b) {
  if (!b.enabledCalled_) return;
  b.enabledCalled_ = false;
  Guarded("OnDisable", &b, [&] { b.OnDisable(); });
}

// Wakes parents before children. An inactive object is left asleep with its whole subtree;
// OnActivated gives its components their Awake later.
void World::WakeTree(GameObject& root) {
  if (!root.activeInHierarchy()) return;
  // Components may add components or children while waking; walk by index.
  for (size_t i = 0; i < root.components_.size(); ++i) {
    Component* c = root.components_[i];
    if (c->awoken_) continue;
    // Set before the callback, so a nested WakeTree or OnActivated on the same object does not run
    // Awake again.
    c->awoken_ = true;
    if (auto* b = (c)->AsBehaviour()) {
      Guarded("Awake", b, [&] { b->Awake(); });
      // Activity is checked again because the Awake just run may have switched the object off.
      if (b->enabled_ && root.activeInHierarchy()) OnBehaviourEnabled(*b);
    }
  }
  // The children as they are now (an Awake may add or move some), on a list shared with nested calls.
  const size_t first = wakeScratch_.size();
  for (Transform* t : root.transform().children()) wakeScratch_.push_back(&t->gameObject());
  const size_t last = wakeScratch_.size();
  // The scratch list works as a stack. If this call holds slots 0 and 1, waking the first child
  // puts its own children from slot 2 on and shrinks the list back to 2 before returning. Access
  // is by index because a nested push may reallocate the storage.
  for (size_t i = first; i < last; ++i) WakeTree(*wakeScratch_[i]);
  wakeScratch_.resize(first);
}

// Handles this object's components only and does not descend to children. Components that slept
// through WakeTree get Awake first; those already awake go straight to OnEnable.
void World::OnActivated(GameObject& go) {
  for (size_t i = 0; i < go.components_.size(); ++i) {
    Component* c = go.components_[i];
    auto* b = (c)->AsBehaviour();
    if (!c->awoken_) {
      c->awoken_ = true;
      if (b) Guarded("Awake", b, [&] { b->Awake(); });
    }
    if (b && b->enabled_ && go.activeInHierarchy()) OnBehaviourEnabled(*b);
  }
}

// Routines are stopped explicitly because OnBehaviourDisabled only delivers the callback and
// leaves them running.
void World::OnDeactivated(GameObject& go) {
  for (Component* c : go.components_) {
    if (auto* b = (c)->AsBehaviour()) {
      OnBehaviourDisabled(*b);
      routines_.StopAll(b);
    }
  }
}

// Deletes nothing itself: it queues a reference with a due time, which ProcessDestroyQueue acts
// on. The time is game time, so a delay of 2 requested at 10 falls due at 12 and stands still
// while the time scale is 0. A negative delay counts as none, and only undelayed requests set
// destroyScheduled_ at once.
void World::Destroy(Object* obj, float delay) {
  if (!obj) return;
  if (auto* go = dynamic_cast<GameObject*>(obj)) {
    if (go->isTemplate()) {
      Log::Warning(Str("Templates cannot be destroyed ('", go->name(), "')"));
      return;
    }
    if (delay <= 0.f) go->destroyScheduled_ = true;
  } else if (auto* c = dynamic_cast<Component*>(obj)) {
    if (c->gameObject().isTemplate()) return;
    if (dynamic_cast<Transform*>(c)) {
      Log::Warning("A transform cannot be destroyed on its own; destroy its object");
      return;
    }
    if (delay <= 0.f) c->destroyScheduled_ = true;
  }
  destroyQueue_.push_back({Ref<Object>(obj), Time::time_ + std::max(0.f, delay)});
}

// Bypasses the queue: the callbacks have run and the object is deleted or parked by the time this
// returns.
void World::DestroyImmediate(Object* obj) {
  if (!obj) return;
  if (auto* go = dynamic_cast<GameObject*>(obj)) {
    if (go->isTemplate()) {
      Log::Warning(Str("Templates cannot be destroyed ('", go->name(), "')"));
      return;
    }
    DestroyNow(go);
  } else if (auto* c = dynamic_cast<Component*>(obj)) {
    if (!dynamic_cast<Transform*>(c)) DestroyComponentNow(c);
  }
}

// Marks the whole tree and not just the root. A scene load checks the flag on roots only, so a
// marked child that is later detached still survives.
void World::DontDestroyOnLoad(GameObject* go) {
  if (!go) return;
  Transform* root = go->transform().root();
  if (root != &go->transform())
    Log::Warning(Str("DontDestroyOnLoad applies to root objects; keeping the root of '", go->name(), "'"));
  struct Mark {
    static void Run(GameObject& g, Scene* s) {
      g.dontDestroyOnLoad_ = true;
      g.scene_ = s;
      for (Transform* c : g.transform().children()) Run(c->gameObject(), s);
    }
  };
  Mark::Run(root->gameObject(), &persistent_);
}

// Objects that are already inactive are passed over, since OnDeactivated has nothing to switch off
// there; DestroyNow stops their routines separately.
void World::DisableTree(GameObject& go) {
  if (go.activeInHierarchy()) OnDeactivated(go);
  for (Transform* c : go.transform().children()) DisableTree(c->gameObject());
}

// OnDisable comes before OnDestroy, and OnDestroy is only for behaviours that had Awake. The list
// slots are cleared before the component is removed, so no loop can reach it afterwards.
void World::DestroyComponentNow(Component* c) {
  GameObject& go = c->gameObject();
  if (auto* b = (c)->AsBehaviour()) {
    OnBehaviourDisabled(*b);
    routines_.StopAll(b);
    if (b->awoken_) Guarded("OnDestroy", b, [&] { b->OnDestroy(); });
    Unlist(b);
  }
  go.RemoveComponent(c);
}

namespace {
// Writes null instead of erasing, because a loop may be walking this list by index and erasing
// would shift what follows. Comparing the slot with b keeps an outdated index from clearing
// another behaviour's entry.
void ClearSlot(std::vector<Behaviour*>& list, int32_t& index, Behaviour* b) {
  if (index >= 0 && static_cast<size_t>(index) < list.size() && list[index] == b) list[index] = nullptr;
  index = -1;
}
// Drops removed entries and those `keep` rejects, keeping order, and rewrites the stored slots.
template <typename Keep>
void CompactList(std::vector<Behaviour*>& list, int32_t Behaviour::*index, Keep keep) {
  // Works in place, as the write position never passes the read position. From A, null, B, C with
  // B rejected, the list becomes A, C; C's stored index goes from 3 to 1 and B's becomes -1.
  size_t w = 0;
  for (size_t r = 0; r < list.size(); ++r) {
    Behaviour* b = list[r];
    if (!b) continue;
    if (!keep(b)) {
      b->*index = -1;
      continue;
    }
    b->*index = static_cast<int32_t>(w);
    list[w++] = b;
  }
  list.resize(w);
}
}  // namespace

// Takes a behaviour out of every list by leaving holes. The count feeds CompactLists; holes in
// pendingStart_ are squeezed out by RunStarts instead.
void World::Unlist(Behaviour* b) {
  ClearSlot(behaviours_, b->listIndex_, b);
  ClearSlot(fixedList_, b->fixedIndex_, b);
  ClearSlot(updateList_, b->updateIndex_, b);
  ClearSlot(lateList_, b->lateIndex_, b);
  if (b->pendingIndex_ >= 0 && static_cast<size_t>(b->pendingIndex_) < pendingStart_.size() &&
      pendingStart_[b->pendingIndex_] == b)
    pendingStart_[b->pendingIndex_] = nullptr;
  b->listIndex_ = b->pendingIndex_ = -1;
  ++removedSinceCompact_;
}

// Works in stages: OnDisable over the subtree, then OnDestroy and the system notices, then a fresh
// collection of the subtree, and finally parking or deletion. No object of the subtree is deleted
// until those callbacks are over, so they can still look at one another.
void World::DestroyNow(GameObject* go) {
  // Callbacks first, over the whole subtree, while everything still exists.
  DisableTree(*go);
  // The shared list serves the outermost call; an OnDestroy that destroys something else at once gets a
  // list of its own.
  std::vector<GameObject*> nested;
  std::vector<GameObject*>& order = destroyDepth_ == 0 ? subtreeScratch_ : nested;
  ++destroyDepth_;
  struct DepthGuard {
    int& depth;
    ~DepthGuard() { --depth; }
  } depthGuard{destroyDepth_};
  order.clear();
  struct Collect {
    static void Run(GameObject* g, std::vector<GameObject*>& out) {
      out.push_back(g);
      for (Transform* c : g->transform().children()) Run(&c->gameObject(), out);
    }
  };
  Collect::Run(go, order);
  for (GameObject* g : order) {
    g->destroyScheduled_ = true;
    // Walks by index because OnDestroy may add components. Routines are stopped here too, since
    // DisableTree passed over inactive objects.
    for (size_t i = 0; i < g->components_.size(); ++i) {
      if (auto* b = (g->components_[i])->AsBehaviour()) {
        routines_.StopAll(b);
        if (b->awoken_) Guarded("OnDestroy", b, [&] { b->OnDestroy(); });
      }
    }
    ForEachSystem(systems_, "OnObjectDestroying of a world system", [&](WorldSystem& s) { s.OnObjectDestroying(*g); });
  }
  // OnDestroy may have reparented things; collect again before deleting.
  order.clear();
  Collect::Run(go, order);
  // Leaves the surviving parent without a link to this tree, and gives a copy about to be parked
  // no parent.
  go->transform().SetParent(nullptr, true);
  if (go->shelf_ && Park(go, order)) {
    order.clear();
    return;
  }
  // The list is parents first, so going backwards deletes children first: root, A, A1, B is
  // deleted as B, A1, A, root.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    GameObject* g = *it;
    for (Component* c : g->components_) {
      if (auto* b = (c)->AsBehaviour()) {
        // Stopped once more because an OnDestroy above may have started a routine.
        routines_.StopAll(b);
        Unlist(b);
      }
    }
    UnlinkLive(g);
    // Children were deleted before their parent; detach from the parent list as we go.
    if (Transform* p = g->transform().parent()) p->RemoveChild(&g->transform());
    g->transform().parent_ = nullptr;
    g->transform().children_.clear();
    delete g;
  }
  order.clear();
}

// ---- pools ---------------------------------------------------------------------------------------

namespace {
// Same components (by class) and children, all the way down: what a copy of `src` would be.
bool SameShape(const GameObject& src, const GameObject& copy) {
  // Order counts as well as class, because Unpark pairs components and children with the
  // template's by index. Names and values are not compared, as they are copied again on reuse.
  const auto& a = src.components();
  const auto& b = copy.components();
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const Component& ca = *a[i];
    const Component& cb = *b[i];
    if (typeid(ca) != typeid(cb)) return false;
  }
  const auto& ka = src.transform().children();
  const auto& kb = copy.transform().children();
  if (ka.size() != kb.size()) return false;
  for (size_t i = 0; i < ka.size(); ++i)
    if (!SameShape(ka[i]->gameObject(), kb[i]->gameObject())) return false;
  return true;
}

// Compares in pieces so that no temporary string is built. For the base Orc, Orc(Clone) matches: 3
// plus 7 characters, the right start and the right ending.
bool IsCloneName(const std::string& name, const std::string& base) {
  static constexpr std::string_view kSuffix = "(Clone)";
  return name.size() == base.size() + kSuffix.size() && name.compare(0, base.size(), base) == 0 &&
         std::string_view(name).substr(base.size()) == kSuffix;
}
}  // namespace

// Returns true when the shelf has taken the tree, in which case the caller must not delete it. On
// false the shelf link is cleared and DestroyNow deletes it like any other object.
bool World::Park(GameObject* root, std::vector<GameObject*>& order) {
  // Its callbacks have run as for any destroyed object. A copy that no longer matches its template
  // (a child taken away, a component added) cannot be handed out as a fresh one: it is deleted instead.
  PoolShelf* shelf = root->shelf_;
  const GameObject* src = shelf->source.get();
  if (!src || !SameShape(*src, *root)) {
    root->shelf_ = nullptr;
    return false;
  }
  // Leaves the world's lists just as deletion would, but parent and child links inside the tree
  // stay, so Unpark finds it whole.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    GameObject* g = *it;
    for (Component* c : g->components_) {
      if (auto* b = c->AsBehaviour()) {
        routines_.StopAll(b);
        Unlist(b);
      }
      c->DetachControl();
    }
    UnlinkLive(g);
    g->DetachControl();
  }
  shelf->parked.push_back(root);
  return true;
}

PoolShelf& World::ShelfFor(const GameObject& original) {
  // Shelves are held by pointer, so the references handed out here and the shelf_ links in the
  // copies stay valid as the vector grows.
  for (auto& s : shelves_)
    if (s->source.get() == &original) return *s;
  shelves_.push_back(std::make_unique<PoolShelf>());
  shelves_.back()->source = const_cast<GameObject*>(&original);
  return *shelves_.back();
}

// Counts parked roots; their children are not included.
size_t World::parkedCount() const {
  size_t n = 0;
  for (const auto& s : shelves_) n += s->parked.size();
  return n;
}

GameObject* World::Unpark(PoolShelf& shelf) {
  // Null tells the caller to build a copy itself. Otherwise the most recently parked copy is used
  // first.
  const GameObject* src = shelf.source.get();
  if (!src || shelf.parked.empty()) return nullptr;
  GameObject* root = shelf.parked.back();
  shelf.parked.pop_back();
  // Everything a fresh copy gets when it is built, in the same order (instance ids included: they
  // order contacts and seed effects). Fields are copied by the caller.
  struct Walk {
    World& w;
    void Run(const GameObject& s, GameObject& d, GameObject* parent) {
      // Ids are drawn for the object, its transform, its components and then its children,
      // matching the order in which a new copy would draw them.
      d.id_ = Object::NextId();
      d.transform_->id_ = Object::NextId();
      // A copy of a node with its own transform class makes a plain one first and swaps it out.
      if (typeid(*s.transform_) != typeid(Transform)) (void)Object::NextId();
      // Only the root carries the clone suffix; children take the template's names as they are.
      // Strings are assigned only when they differ, so an unchanged copy costs no string work.
      if (parent) {
        if (d.name_ != s.name_) d.name_ = s.name_;
      } else if (!IsCloneName(d.name_, s.name_)) {
        d.name_ = s.name_ + "(Clone)";
      }
      if (d.tag_ != s.tag_) d.tag_ = s.tag_;
      d.layer_ = s.layer_;
      d.activeSelf_ = s.activeSelf_;
      d.destroyScheduled_ = false;
      d.dontDestroyOnLoad_ = false;
      w.RegisterLive(&d);
      Transform& dt = *d.transform_;
      const Transform& st = *s.transform_;
      dt.localPosition_ = st.localPosition_;
      dt.localRotation_ = st.localRotation_;
      dt.localScale_ = st.localScale_;
      // The local values were written straight into the fields, so the transform has to be told
      // that anything derived from them is out of date.
      dt.MarkDirty();
      // Relies on the parent having been handled already, which the parent-first walk guarantees.
      d.activeInHierarchy_ = d.activeSelf_ && (!parent || parent->activeInHierarchy_);
      // Starts at 1 because slot 0 holds the transform, dealt with above.
      for (size_t i = 1; i < d.components_.size(); ++i) {
        Component* c = d.components_[i];
        const Component* sc = s.components_[i];
        c->id_ = Object::NextId();
        if (c->name_ != sc->name_) c->name_ = sc->name_;
        // Cleared so that WakeTree and RunStarts treat the behaviour as new and run Awake,
        // OnEnable and Start again.
        c->awoken_ = false;
        c->destroyScheduled_ = false;
        if (auto* b = c->AsBehaviour()) {
          // The cast is valid because Park admitted the copy only after SameShape, which makes
          // both components at index i the same class. It needs the template to keep that shape
          // while copies are parked.
          b->enabled_ = static_cast<const Behaviour*>(sc)->enabled_;
          b->started_ = false;
          b->enabledCalled_ = false;
          w.RegisterBehaviour(b);
        }
      }
      const auto& sk = st.children_;
      const auto& dk = dt.children_;
      for (size_t i = 0; i < dk.size(); ++i) Run(sk[i]->gameObject(), dk[i]->gameObject(), &d);
    }
  };
  Walk{*this}.Run(*src, *root, nullptr);
  // Keeps the copy tied to its shelf, so destroying it next time parks it again.
  root->shelf_ = &shelf;
  return root;
}

// Parked trees are out of the live list, so the destruction of live roots never reaches them.
void World::DeleteParked() {
  for (auto& s : shelves_) {
    for (GameObject* root : s->parked) DeleteTemplateTree(root);
    s->parked.clear();
  }
}

// Runs twice near the end of a frame and destroys whatever is due. An entry at 10 is due when the
// time is 10, while one at 12.5 goes back to the queue.
void World::ProcessDestroyQueue() {
  // Destruction may schedule more; run until nothing due is left.
  // The two scratch lists are swapped in and out, so a busy frame builds no new lists.
  std::vector<PendingDestroy>& due = dueScratch_;
  std::vector<PendingDestroy>& later = laterScratch_;
  // The limit stops a chain in which each destruction schedules another from holding up the frame
  // for ever; what remains stays queued for the next call.
  for (int guard = 0; guard < 64 && !destroyQueue_.empty(); ++guard) {
    due.clear();
    later.clear();
    for (auto& d : destroyQueue_) {
      if (d.at <= Time::time_ + 1e-9)
        due.push_back(std::move(d));
      else
        later.push_back(std::move(d));
    }
    // The queue is put back before anything is destroyed, so a Destroy made from a callback goes
    // into it and not into the list being walked.
    destroyQueue_.swap(later);
    later.clear();
    if (due.empty()) break;
    for (auto& d : due) {
      // The reference is empty when the target is already gone, for instance a child whose parent
      // came earlier in the list.
      Object* o = d.target.get();
      if (!o) continue;
      if (auto* go = dynamic_cast<GameObject*>(o))
        DestroyNow(go);
      else if (auto* c = dynamic_cast<Component*>(o))
        DestroyComponentNow(c);
    }
  }
  due.clear();  // lets go of the references
}

// Inactive objects are skipped; among several matches the one registered first wins.
GameObject* World::FindWithTag(const std::string& tag) const {
  for (GameObject* g = firstLive_; g; g = g->nextLive_)
    if (g->activeInHierarchy() && g->tag() == tag) return g;
  return nullptr;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(const std::string& tag) const {
  std::vector<GameObject*> out;
  for (GameObject* g = firstLive_; g; g = g->nextLive_)
    if (g->activeInHierarchy() && g->tag() == tag) out.push_back(g);
  return out;
}

// A plain name matches an object at any depth, while a name containing a slash is a path from a
// root. Either way the result must be active in the hierarchy.
GameObject* World::Find(const std::string& nameOrPath) const {
  if (nameOrPath.find('/') == std::string::npos) {
    for (GameObject* g = firstLive_; g; g = g->nextLive_)
      if (g->activeInHierarchy() && g->name() == nameOrPath) return g;
    return nullptr;
  }
  // The leading slash is dropped and the rest split once: /Canvas/Panel/Button gives the root
  // Canvas and the remainder Panel/Button. /Canvas leaves no remainder and so finds the root
  // itself.
  std::string path = nameOrPath[0] == '/' ? nameOrPath.substr(1) : nameOrPath;
  size_t slash = path.find('/');
  std::string rootName = path.substr(0, slash);
  std::string rest = slash == std::string::npos ? "" : path.substr(slash + 1);
  // Keeps looking after a root whose path fails or whose target is inactive, since several roots
  // may share a name.
  for (GameObject* g = firstLive_; g; g = g->nextLive_) {
    if (g->transform().parent() || g->name() != rootName) continue;
    Transform* t = rest.empty() ? &g->transform() : g->transform().Find(rest);
    if (t && t->gameObject().activeInHierarchy()) return &t->gameObject();
  }
  return nullptr;
}

// Includes inactive and persistent roots. The result is a separate list, so callers can destroy
// objects while walking it.
std::vector<GameObject*> World::RootObjects() const {
  std::vector<GameObject*> out;
  for (GameObject* g = firstLive_; g; g = g->nextLive_)
    if (!g->transform().parent()) out.push_back(g);
  return out;
}

// ---- frame loop ---------------------------------------------------------------------------------

void World::RunStarts() {
  if (pendingStart_.empty()) return;
  bool any = false;
  // Index loop: Start may create objects whose behaviours join the list and start in this same pass.
  for (size_t i = 0; i < pendingStart_.size(); ++i) {
    Behaviour* b = pendingStart_[i];
    if (!b) {
      any = true;
      continue;
    }
    // An inactive or disabled behaviour keeps its slot and is tried again on each later pass.
    if (!b->isActiveAndEnabled()) continue;
    // The slot is given up before Start runs, so Start is called once even if the callback leads
    // to the behaviour being destroyed.
    pendingStart_[i] = nullptr;
    b->pendingIndex_ = -1;
    any = true;
    b->started_ = true;
    Guarded("Start", b, [&] { b->Start(); });
  }
  if (any) {
    // Erasing shifts the entries, so the stored slots are rewritten at once; Unlist depends on
    // them.
    std::erase(pendingStart_, nullptr);
    for (size_t i = 0; i < pendingStart_.size(); ++i) pendingStart_[i]->pendingIndex_ = static_cast<int32_t>(i);
  }
}

void World::FixedStep() {
  RunStarts();
  // The size is fixed up front: behaviours that join during the loop wait for the next step.
  // Removal only nulls a slot, so the bound stays valid.
  const size_t n = fixedList_.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = fixedList_[i];
    if (b && b->started_ && b->wantsFixedUpdate_ && b->isActiveAndEnabled())
      Guarded("FixedUpdate", b, [&] { b->FixedUpdate(); });
  }
  // The system with the longest simulation syncs first and starts on the worker at once, so the main
  // thread's syncs no longer hold it back. Same order on one thread, so runs match line for line.
  WorldSystem* early = nullptr;
  for (auto& s : systems_)
    if (s.second->StepsOnWorker()) early = s.second.get();
  bool earlySimulates = false;
  bool earlyOffloaded = false;
  if (early) {
    // Sync has to come first, as SimulatesThisStep may depend on what it pushed. Both finish on
    // the main thread before the worker is given anything.
    Guarded("OnFixedStepSync of a world system", nullptr, [&] { early->OnFixedStepSync(); });
    Guarded("SimulatesThisStep of a world system", nullptr, [&] { earlySimulates = early->SimulatesThisStep(); });
    if (earlySimulates && stepThreads_ >= 2) {
      stepWorker_.Run([](void* s) { static_cast<WorldSystem*>(s)->OnFixedStepSimulate(); }, early);
      earlyOffloaded = true;
    }
  }
  for (auto& s : systems_)
    if (s.second.get() != early)
      Guarded("OnFixedStepSync of a world system", nullptr, [&] { s.second->OnFixedStepSync(); });
  WorldSystem* offloaded = SimulateSystems(early, earlySimulates, earlyOffloaded);
  // The systems before the one on the worker write back while it finishes: they touch none of its data.
  for (auto& s : systems_) {
    // The worker is waited for only when its own system's turn to write back comes, so results
    // still land in system order.
    if (s.second.get() == offloaded) JoinStepWorker();
    Guarded("OnFixedStepWriteBack of a world system", nullptr, [&] { s.second->OnFixedStepWriteBack(); });
  }
  JoinStepWorker();
  // Events wait until every system has written back, so callbacks see all the step's results.
  // Fixed-step routines resume after them.
  ForEachSystem(systems_, "OnFixedStepEvents of a world system", [&](WorldSystem& s) { s.OnFixedStepEvents(); });
  ++routines_.clock().fixedSteps;
  routines_.Run(RoutinePass::Fixed);
}

// The worker is handed the bare simulate call, so the guard is placed around the wait instead. It
// does nothing when the worker is idle.
void World::JoinStepWorker() {
  if (stepWorker_.busy()) Guarded("OnFixedStepSimulate of a world system", nullptr, [&] { stepWorker_.Wait(); });
}

// Collects the systems that want to simulate, hands over at most one and runs the others here. The
// early system has already been asked, so its answer is reused.
WorldSystem* World::SimulateSystems(WorldSystem* early, bool earlySimulates, bool earlyOffloaded) {
  simulating_.clear();
  for (auto& s : systems_) {
    WorldSystem* system = s.second.get();
    if (system == early) {
      if (earlySimulates) simulating_.push_back(system);
      continue;
    }
    Guarded("SimulatesThisStep of a world system", nullptr, [&] {
      if (system->SimulatesThisStep()) simulating_.push_back(system);
    });
  }
  if (simulating_.empty()) return nullptr;
  // The simulations share no data, so which finishes first changes nothing; the one on the worker is
  // joined before its own write-back.
  WorldSystem* offloaded = nullptr;
  if (earlyOffloaded) {
    offloaded = early;
  } else if (stepThreads_ >= 2 && simulating_.size() >= 2) {
    // With only one system simulating there would be nothing to run beside it, so it stays on the
    // main thread. The handover comes before the loop below so that both sides work at once.
    offloaded = simulating_.back();
    stepWorker_.Run([](void* s) { static_cast<WorldSystem*>(s)->OnFixedStepSimulate(); }, offloaded);
  }
  for (WorldSystem* s : simulating_)
    if (s != offloaded) Guarded("OnFixedStepSimulate of a world system", nullptr, [&] { s->OnFixedStepSimulate(); });
  return offloaded;
}

// Every system is asked, even after one has said it is still loading, but from then on with no
// waiting time. If the first uses its 4 ms and is not done, the others are merely polled.
bool World::HoldForLoading() {
  bool loading = false;
  for (auto& s : systems_) {
    WorldSystem* system = s.second.get();
    Guarded("StillLoading of a world system", nullptr,
            [&] { loading = system->StillLoading(loading ? 0.0 : kLoadingWaitSeconds) || loading; });
  }
  if (!loading) return false;
  ForEachSystem(systems_, "OnRender of a world system", [&](WorldSystem& s) { s.OnRender(); });
  return true;
}

void World::Tick(float frameSeconds) {
  ForEachSystem(systems_, "OnFrameStart of a world system", [&](WorldSystem& s) { s.OnFrameStart(); });
  // A held frame ends here: posted work, queued destruction and scene requests all wait for a
  // frame that is not held.
  lastTickHeld_ = holdWhileLoading_ && HoldForLoading();
  if (lastTickHeld_) return;
  if (frameSeconds < 0.f) frameSeconds = 0.f;
  RunMainThreadQueue();

  // 1. time
  ++Time::frameCount_;
  Time::unscaledDeltaTime_ = frameSeconds;
  Time::unscaledTime_ += frameSeconds;
  // The limit applies before the scale: a 0.5 s frame at scale 2 gives 1/3 times 2, about 0.67 s
  // of game time, while the unscaled clock moves by 0.5 s.
  Time::deltaTime_ = std::min(frameSeconds, Time::kMaximumDeltaTime) * Time::timeScale_;
  Time::time_ += Time::deltaTime_;
  RoutineClock& clock = routines_.clock();
  clock.time = Time::time_;
  clock.realtime = Time::unscaledTime_;
  clock.frame = Time::frameCount_;

  // 2. fixed steps, catching the physics clock up with game time
  const double fixed = Time::fixedDeltaTime_;
  // Starting from zero with a 0.02 s step, a 0.05 s frame runs two steps and carries 0.01 s over
  // to the next frame. The small tolerance keeps rounding from delaying a step that is due.
  while (Time::fixedTime_ + fixed <= Time::time_ + 1e-7) {
    Time::fixedTime_ += fixed;
    // While this is set, Time::time and Time::deltaTime report the fixed clock, so the same game
    // code works in both kinds of update.
    Time::inFixedStep_ = true;
    FixedStep();
    Time::inFixedStep_ = false;
  }

  // 3. frame callbacks
  RunStarts();
  ForEachSystem(systems_, "OnBeforeUpdate of a world system", [&](WorldSystem& s) { s.OnBeforeUpdate(); });
  // Behaviours added during this loop are beyond n. They also stay out of LateUpdate this frame,
  // because started_ is set only by RunStarts.
  size_t n = updateList_.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = updateList_[i];
    if (b && b->started_ && b->wantsUpdate_ && b->isActiveAndEnabled()) Guarded("Update", b, [&] { b->Update(); });
  }
  routines_.Run(RoutinePass::Update);
  ForEachSystem(systems_, "OnAfterUpdateRoutines of a world system", [&](WorldSystem& s) { s.OnAfterUpdateRoutines(); });
  n = lateList_.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = lateList_[i];
    if (b && b->started_ && b->wantsLateUpdate_ && b->isActiveAndEnabled())
      Guarded("LateUpdate", b, [&] { b->LateUpdate(); });
  }

  // 4. end of frame
  ProcessDestroyQueue();
  ForEachSystem(systems_, "OnRender of a world system", [&](WorldSystem& s) { s.OnRender(); });
  ++clock.endOfFramePasses;
  routines_.Run(RoutinePass::EndOfFrame);
  // A second pass, for what rendering and the end-of-frame routines have scheduled.
  ProcessDestroyQueue();
  if (!pendingScene_.empty()) DoSceneLoad();
  ForEachSystem(systems_, "OnEndOfFrame of a world system", [&](WorldSystem& s) { s.OnEndOfFrame(); });
  // Compaction moves entries, so it comes last, when none of this frame's loops over the lists is
  // still running.
  CompactLists();
}

void World::CompactLists() {
  // Classes that do not override a callback found out on their first call; drop them from its list.
  // Removed entries are only holes the loops skip; squeeze them out once they are a quarter of a list.
  bool manyHoles = removedSinceCompact_ > 64 && removedSinceCompact_ * 4 > behaviours_.size();
  // With 400 entries, 65 removals pass the first test but not the second (260 against 400); 101 do
  // (404). The other trigger compares a counter shared by all behaviours with the value this world
  // last saw.
  if (Behaviour::unwantedCallbacks_ != unwantedSeen_ || manyHoles) {
    removedSinceCompact_ = 0;
    unwantedSeen_ = Behaviour::unwantedCallbacks_;
    CompactLists_();
  }
}

void World::CompactLists_() {
  CompactList(fixedList_, &Behaviour::fixedIndex_, [](Behaviour* b) { return b->wantsFixedUpdate_; });
  CompactList(updateList_, &Behaviour::updateIndex_, [](Behaviour* b) { return b->wantsUpdate_; });
  CompactList(lateList_, &Behaviour::lateIndex_, [](Behaviour* b) { return b->wantsLateUpdate_; });
  CompactList(behaviours_, &Behaviour::listIndex_, [](Behaviour*) { return true; });
}

// ---- scenes -------------------------------------------------------------------------------------

void World::RequestSceneLoad(const std::string& name) { pendingScene_ = name; }

// Replaces any request still pending; only one scene name is held at a time.
bool World::LoadSceneNow(const std::string& name) {
  pendingScene_ = name;
  return DoSceneLoad();
}

bool World::DoSceneLoad() {
  // The request is taken out before any work starts, so a load asked for by the builder or a
  // callback is kept for later and not wiped.
  std::string name = std::move(pendingScene_);
  pendingScene_.clear();
  if (!sceneBuilder_) {
    Log::Error(Str("Scene '", name, "' cannot load: no scene builder is installed"));
    return false;
  }
  ForEachSystem(systems_, "OnSceneUnloading of a world system", [&](WorldSystem& s) { s.OnSceneUnloading(); });
  std::vector<GameObject*> roots;
  for (GameObject* g : RootObjects())
    if (!g->dontDestroyOnLoad_) roots.push_back(g);
  // Done while the old scene object still exists, because the objects being destroyed point to it.
  for (GameObject* g : roots) DestroyNow(g);
  auto scene = std::make_unique<Scene>();
  scene->name = name;
  scene->isLoaded = true;
  // Must be in place before the builder runs: RegisterLive stamps each new object with the active
  // scene.
  activeScene_ = std::move(scene);
  Time::levelLoadTime_ = Time::time_;
  const bool built = sceneBuilder_(*this, name);
  if (!built) Log::Error(Str("Scene '", name, "' could not be loaded"));
  ForEachSystem(systems_, "OnSceneLoaded of a world system", [&](WorldSystem& s) { s.OnSceneLoaded(); });
  // Listeners and systems are told even when the builder reported failure, since the old objects
  // are gone and the new scene is active either way.
  for (auto& l : sceneListeners_) Guarded("A scene-loaded listener", nullptr, [&] { l(name); });
  return built;
}

// ---- application ---------------------------------------------------------------------------------

void World::SendApplicationPause(bool paused) {
  // Behaviours first, so what they save on the way out is in the store's checkpoint.
  size_t n = behaviours_.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = behaviours_[i];
    if (b && b->awoken() && b->isActiveAndEnabled())
      Guarded("OnApplicationPause", b, [&] { b->OnApplicationPause(paused); });
  }
  ForEachSystem(systems_, "OnApplicationPause of a world system", [&](WorldSystem& s) { s.OnApplicationPause(paused); });
}

// The flag changes first, so Application::isFocused already gives the new state inside the
// callbacks.
void World::SendApplicationFocus(bool focused) {
  Application::focused_ = focused;
  size_t n = behaviours_.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = behaviours_[i];
    if (b && b->awoken() && b->isActiveAndEnabled())
      Guarded("OnApplicationFocus", b, [&] { b->OnApplicationFocus(focused); });
  }
}

// Only announces the quit; nothing is destroyed here. Systems hear of it after the behaviours, so
// they can still take in what those did.
void World::SendApplicationQuit() {
  size_t n = behaviours_.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = behaviours_[i];
    if (b && b->awoken() && b->isActiveAndEnabled())
      Guarded("OnApplicationQuit", b, [&] { b->OnApplicationQuit(); });
  }
  ForEachSystem(systems_, "OnApplicationQuit of a world system", [&](WorldSystem& s) { s.OnApplicationQuit(); });
}

// May be called from any thread; the lock covers only the push.
void World::PostToMainThread(std::function<void()> fn) {
  std::lock_guard lock(mainQueueMutex_);
  mainQueue_.push_back(std::move(fn));
}

// Takes the whole queue under the lock and runs it after the lock is released. A function can
// therefore post another without blocking itself, and that one runs on the next frame.
void World::RunMainThreadQueue() {
  std::vector<std::function<void()>> q;
  {
    std::lock_guard lock(mainQueueMutex_);
    q.swap(mainQueue_);
  }
  for (auto& f : q) f();
}

}  // namespace ih
