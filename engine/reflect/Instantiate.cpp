#include "engine/reflect/Instantiate.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Log.h"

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
    if (tt && tt->cppType != typeid(Transform) && tt->create) {
      auto* nt = static_cast<Transform*>(tt->CreateObject());
      dst->SwapTransform(nt);
      comps.push_back({&st, nt});
    }
    Transform& dt = dst->transform();
    dt.localPosition_ = st.localPosition_;
    dt.localRotation_ = st.localRotation_;
    dt.localScale_ = st.localScale_;
    map.Add(&st, &dt);
    if (parent) {
      dt.parent_ = &parent->transform();
      parent->transform().children_.push_back(&dt);
    }
    dst->activeInHierarchy_ = dst->activeSelf_ && (!parent || parent->activeInHierarchy_);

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
};

GameObject* CloneTree(const GameObject& src, bool asTemplate, CloneMap& map) {
  std::vector<std::pair<const Component*, Component*>> comps;
  comps.reserve(src.components().size() * 4);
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

GameObject* MakeLive(const GameObject& original, Transform* parent, const Vector3* position,
                     const Quaternion* rotation, CloneMap& map) {
  if (ReentersAWakingCopy(original)) return nullptr;
  GameObject* root = CloneTree(original, false, map);
  root->set_name(original.name() + "(Clone)");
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
  CloneMap map;
  return MakeLive(original, parent, nullptr, nullptr, map);
}

GameObject* Instantiate(const GameObject& original, Vector3 position, const Quaternion& rotation, Transform* parent) {
  CloneMap map;
  return MakeLive(original, parent, &position, &rotation, map);
}

Component* InstantiateComponent(const Component& original, Transform* parent, const Vector3* position,
                                const Quaternion* rotation) {
  CloneMap map;
  if (!MakeLive(original.gameObject(), parent, position, rotation, map)) return nullptr;
  return static_cast<Component*>(map.Lookup(&original));
}

Component* AddComponentCopy(GameObject& go, const Component& model) {
  const TypeInfo* t = TypeOfObject(&model);
  if (!t || !t->create) return nullptr;
  auto* c = static_cast<Component*>(t->CreateObject());
  CopyFields(t, &model, c, nullptr);
  go.AttachComponent(c, true);
  return c;
}

}  // namespace ih
