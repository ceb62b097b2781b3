#include "engine/reflect/Instantiate.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/reflect/ObjectPool.h"

namespace ih {

// Friend of GameObject and Transform: builds copies without running activation callbacks midway.
struct CloneAccess {
  static GameObject* Build(const GameObject& src, GameObject* parent, bool asTemplate, CloneMap& map,
                           std::vector<std::pair<const Component*, Component*>>& comps) {
    GameObject* dst = asTemplate ? GameObject::CreateTemplate(src.name()) : new GameObject(src.name());
    dst->tag_ = src.tag_;
    dst->layer_ = src.layer_;
    dst->activeSelf_ = src.activeSelf_;
    map.Add(&src, dst);

    const Transform& st = src.transform();
    const TypeInfo* tt = TypeOfObject(&st);
    // A transform of a derived type needs an instance of that type and a place in the second pass
    // for its extra fields. A plain Transform needs only the three values copied below.
    if (tt && tt->cppType != typeid(Transform) && tt->create) {
      auto* nt = static_cast<Transform*>(tt->CreateObject());
      dst->SwapTransform(nt);
      comps.push_back({&st, nt});
    }
    // Fetched after the possible swap, so it refers to the transform the copy ends up with.
    Transform& dt = dst->transform();
    dt.localPosition_ = st.localPosition_;
    dt.localRotation_ = st.localRotation_;
    dt.localScale_ = st.localScale_;
    map.Add(&st, &dt);
    if (parent) {
      dt.parent_ = &parent->transform();
      parent->transform().children_.push_back(&dt);
    }
    // The parent is built before its children, so its flag is already final. An active child under
    // an inactive parent gets false here.
    dst->activeInHierarchy_ = dst->activeSelf_ && (!parent || parent->activeInHierarchy_);

    // Starts at 1 because the transform was handled above.
    for (size_t i = 1; i < src.components_.size(); ++i) {
      const Component* c = src.components_[i];
      const TypeInfo* t = TypeOfObject(c);
      if (!t || !t->create) {
        Log::Error(Str("Cannot copy a component of unregistered type ", typeid(*c).name(), " on '", src.name(), "'"));
        continue;
      }
      auto* nc = static_cast<Component*>(t->CreateObject());
      nc->set_name(c->name());
      if (auto* sb = c->AsBehaviour()) static_cast<Behaviour*>(nc)->enabled_ = sb->enabled_;
      dst->AttachComponent(nc, false);
      map.Add(c, nc);
      comps.push_back({c, nc});
    }
    for (const Transform* child : st.children_) Build(child->gameObject(), dst, asTemplate, map, comps);
    return dst;
  }

  // The pairs Build would have listed for a copy of `src` that is already built (a parked pooled one,
  // shaped as its template), in the same order.
  static void Pair(const GameObject& src, GameObject& dst, CloneMap& map,
                   std::vector<std::pair<const Component*, Component*>>& comps) {
    map.Add(&src, &dst);
    const Transform& st = src.transform();
    const TypeInfo* tt = TypeOfObject(&st);
    if (tt && tt->cppType != typeid(Transform) && tt->create) comps.push_back({&st, &dst.transform()});
    map.Add(&st, &dst.transform());
    for (size_t i = 1; i < src.components_.size(); ++i) {
      map.Add(src.components_[i], dst.components_[i]);
      comps.push_back({src.components_[i], dst.components_[i]});
    }
    const auto& sk = st.children_;
    const auto& dk = dst.transform().children_;
    for (size_t i = 0; i < sk.size(); ++i) Pair(sk[i]->gameObject(), dk[i]->gameObject(), map, comps);
  }
  static void SetShelf(GameObject& root, PoolShelf* shelf) { root.shelf_ = shelf; }
};

namespace {
using CopiedComponents = std::vector<std::pair<const Component*, Component*>>;
// The copied components of the tree being built: one list serves every copy and stops allocating once it
// has grown. A copy made while another is being built (from a constructor) gets a list of its own.
struct ComponentScratch {
  CopiedComponents shared;
  bool inUse = false;
};
ComponentScratch& Scratch() {
  static ComponentScratch s;
  return s;
}
}  // namespace

GameObject* CloneTree(const GameObject& src, bool asTemplate, CloneMap& map) {
  ComponentScratch& s = Scratch();
  CopiedComponents nested;
  const bool outermost = !s.inUse;
  CopiedComponents& comps = outermost ? s.shared : nested;
  s.inUse = true;
  struct Release {
    ComponentScratch& s;
    bool outermost;
    ~Release() {
      if (outermost) {
        s.shared.clear();
        s.inUse = false;
      }
    }
  } release{s, outermost};
  comps.clear();
  GameObject* root = CloneAccess::Build(src, nullptr, asTemplate, map, comps);
  map.Seal();
  for (auto& [from, to] : comps) {
    const TypeInfo* t = TypeOfObject(from);
    CopyFields(t, from, to, &map);
  }
  return root;
}

std::vector<GameObject*> CloneForest(const std::vector<const GameObject*>& roots, bool asTemplate, CloneMap& map) {
  std::vector<std::pair<const Component*, Component*>> comps;
  std::vector<GameObject*> out;
  for (const GameObject* r : roots) out.push_back(CloneAccess::Build(*r, nullptr, asTemplate, map, comps));
  // One map sealed after the last root lets a field in the first tree find its target in the last.
  map.Seal();
  for (auto& [from, to] : comps) CopyFields(TypeOfObject(from), from, to, &map);
  return out;
}

namespace {
// The copies being woken right now, outermost first, with what each was copied from. Copying one of
// them again before its wake-up is over is a copy that makes a copy of itself while it wakes, without
// end: a data cycle (a prefab field naming its own template) that would overflow the stack.
struct Waking {
  const GameObject* original;
  const GameObject* copy;
};
std::vector<Waking>& WakingCopies() {
  static std::vector<Waking> w;
  return w;
}

bool ReentersAWakingCopy(const GameObject& original) {
  const std::vector<Waking>& waking = WakingCopies();
  auto hit = std::find_if(waking.begin(), waking.end(), [&](const Waking& w) {
    return w.original == &original || w.copy == &original;
  });
  if (hit == waking.end()) return false;
  std::string chain;
  for (auto it = hit; it != waking.end(); ++it) chain += it->original->name() + " -> ";
  Log::Error(Str("Instantiate: refused to copy '", original.name(), "' while a copy of it wakes up (", chain,
                 original.name(), "): the template copies itself without end"));
  return true;
}

// Old-to-new tables for live copies, one per nesting level (an Awake may instantiate again while the
// outer copy's table is still wanted), kept so that their storage is reused.
struct MapScratch {
  std::vector<std::unique_ptr<CloneMap>> maps;
  size_t depth = 0;
};
MapScratch& Maps() {
  static MapScratch s;
  return s;
}
struct ScratchMap {
  CloneMap& map;
  ScratchMap() : map(Take()) {}
  ~ScratchMap() { --Maps().depth; }
  static CloneMap& Take() {
    MapScratch& s = Maps();
    if (s.depth == s.maps.size()) s.maps.push_back(std::make_unique<CloneMap>());
    CloneMap& m = *s.maps[s.depth++];
    m.Clear();
    return m;
  }
};

GameObject* Place(const GameObject& original, GameObject& copy, Transform* parent, const Vector3* position,
                  const Quaternion* rotation);

// `want`, when given, is a component of `original` whose copy goes to `*copyOfWant`.
GameObject* MakeLive(const GameObject& original, Transform* parent, const Vector3* position,
                     const Quaternion* rotation, const Component* want = nullptr, Component** copyOfWant = nullptr) {
  if (ReentersAWakingCopy(original)) return nullptr;
  ScratchMap scratch;
  CloneMap& map = scratch.map;
  GameObject* root = CloneTree(original, false, map);
  if (want) *copyOfWant = static_cast<Component*>(map.Lookup(want));
  root->set_name(original.name() + "(Clone)");
  return Place(original, *root, parent, position, rotation);
}

// Placement and wake-up, the last part of every live copy.
GameObject* Place(const GameObject& original, GameObject& copy, Transform* parent, const Vector3* position,
                  const Quaternion* rotation) {
  GameObject* root = &copy;
  Transform& t = root->transform();
  if (parent) t.SetParent(parent, false);
  if (position) t.SetPositionAndRotation(*position, *rotation);
  std::vector<Waking>& waking = WakingCopies();
  waking.push_back({&original, root});
  struct Done {
    std::vector<Waking>& w;
    ~Done() { w.pop_back(); }
  } done{waking};
  World::Current().WakeTree(*root);
  return root;
}
}  // namespace

GameObject* Instantiate(const GameObject& original, Transform* parent) {
  return MakeLive(original, parent, nullptr, nullptr);
}

GameObject* Instantiate(const GameObject& original, Vector3 position, const Quaternion& rotation, Transform* parent) {
  return MakeLive(original, parent, &position, &rotation);
}

Component* InstantiateComponent(const Component& original, Transform* parent, const Vector3* position,
                                const Quaternion* rotation) {
  Component* copy = nullptr;
  if (!MakeLive(original.gameObject(), parent, position, rotation, &original, &copy)) return nullptr;
  return copy;
}

Component* AddComponentCopy(GameObject& go, const Component& model) {
  const TypeInfo* t = TypeOfObject(&model);
  if (!t || !t->create) return nullptr;
  auto* c = static_cast<Component*>(t->CreateObject());
  // Fields are filled before attaching, so anything attaching sets off sees the model's values.
  CopyFields(t, &model, c, nullptr);
  go.AttachComponent(c, true);
  return c;
}

// ---- pooled copies -------------------------------------------------------------------------------

namespace {
GameObject* SpawnLive(const GameObject& original, Transform* parent, const Vector3* position,
                      const Quaternion* rotation, const Component* want, Component** copyOfWant) {
  World& world = World::Current();
  PoolShelf& shelf = world.ShelfFor(original);
  if (shelf.parked.empty()) {
    GameObject* root = MakeLive(original, parent, position, rotation, want, copyOfWant);
    if (root) CloneAccess::SetShelf(*root, &shelf);
    return root;
  }
  if (ReentersAWakingCopy(original)) return nullptr;
  GameObject* root = world.Unpark(shelf);
  if (!root) return MakeLive(original, parent, position, rotation, want, copyOfWant);
  // The field pass of a fresh copy, onto the parked one.
  ScratchMap scratch;
  CloneMap& map = scratch.map;
  ComponentScratch& s = Scratch();
  CopiedComponents nested;
  const bool outermost = !s.inUse;
  CopiedComponents& comps = outermost ? s.shared : nested;
  s.inUse = true;
  comps.clear();
  CloneAccess::Pair(original, *root, map, comps);
  map.Seal();
  for (auto& [from, to] : comps) CopyFields(TypeOfObject(from), from, to, &map);
  comps.clear();
  if (outermost) s.inUse = false;
  if (want) *copyOfWant = static_cast<Component*>(map.Lookup(want));
  return Place(original, *root, parent, position, rotation);
}
}  // namespace

GameObject* Spawn(const GameObject& original, Transform* parent) {
  return SpawnLive(original, parent, nullptr, nullptr, nullptr, nullptr);
}

GameObject* Spawn(const GameObject& original, Vector3 position, const Quaternion& rotation, Transform* parent) {
  return SpawnLive(original, parent, &position, &rotation, nullptr, nullptr);
}

Component* SpawnComponent(const Component& original, Transform* parent, const Vector3* position,
                          const Quaternion* rotation) {
  Component* copy = nullptr;
  if (!SpawnLive(original.gameObject(), parent, position, rotation, &original, &copy)) return nullptr;
  return copy;
}

}  // namespace ih
