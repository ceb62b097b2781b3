#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace ih {

GameObject::GameObject(std::string name) {
  name_ = std::move(name);
  transform_ = new Transform();
  transform_->gameObject_ = this;
  components_.push_back(transform_);
  World::Current().RegisterLive(this);
}

GameObject::GameObject(std::string name, TemplateTag) {
  name_ = std::move(name);
  template_ = true;
  transform_ = new Transform();
  transform_->gameObject_ = this;
  components_.push_back(transform_);
}

GameObject* GameObject::Create(const std::string& name, Transform* parent) {
  auto* go = new GameObject(name);
  if (parent) go->transform().SetParent(parent, false);
  return go;
}

GameObject::~GameObject() {
  // Children are deleted first by whoever deletes a tree; components go with their object.
  for (auto it = components_.rbegin(); it != components_.rend(); ++it) {
    if (*it != transform_) delete *it;
  }
  delete transform_;
}

void GameObject::SwapTransform(Transform* t) {
  Transform* old = transform_;
  t->gameObject_ = this;
  t->localPosition_ = old->localPosition_;
  t->localRotation_ = old->localRotation_;
  t->localScale_ = old->localScale_;
  Transform* parent = old->parent_;
  if (parent) {
    auto& siblings = parent->children_;
    std::replace(siblings.begin(), siblings.end(), old, t);
    t->parent_ = parent;
    old->parent_ = nullptr;
  }
  t->children_ = std::move(old->children_);
  old->children_.clear();
  for (Transform* c : t->children_) c->parent_ = t;
  components_[0] = t;
  transform_ = t;
  t->MarkDirty();
  delete old;
}

void GameObject::AttachComponent(Component* c, bool wake) {
  c->gameObject_ = this;
  components_.push_back(c);
  if (template_) return;
  if (auto* b = (c)->AsBehaviour()) World::Current().RegisterBehaviour(b);
  if (wake && activeInHierarchy_) {
    c->awoken_ = true;
    if (auto* b = (c)->AsBehaviour()) {
      b->Awake();
      if (b->enabled_ && activeInHierarchy_ && !b->enabledCalled_) World::Current().OnBehaviourEnabled(*b);
    }
  }
}

void GameObject::RemoveComponent(Component* c) {
  auto it = std::find(components_.begin(), components_.end(), c);
  if (it != components_.end()) components_.erase(it);
  delete c;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  Transform* p = transform_->parent();
  UpdateActiveInHierarchy(p ? p->gameObject().activeInHierarchy() : true);
}

void GameObject::UpdateActiveInHierarchy(bool parentActive) {
  bool now = parentActive && activeSelf_;
  if (now == activeInHierarchy_) return;  // children keep theirs: nothing above them changed for them
  // Flip the whole affected subtree first, then run callbacks, so callbacks see a consistent hierarchy.
  // One list shared by every call, so pooled objects switched on and off allocate nothing once it has
  // grown; a callback that switches other objects appends above this call's part and takes it off again.
  static std::vector<GameObject*> changed;
  const size_t first = changed.size();
  struct Walk {
    static void Run(GameObject* g, bool parentOn, std::vector<GameObject*>& out) {
      bool on = parentOn && g->activeSelf_;
      if (on == g->activeInHierarchy_) return;
      g->activeInHierarchy_ = on;
      out.push_back(g);
      for (Transform* c : g->transform_->children()) Run(&c->gameObject(), on, out);
    }
  };
  Walk::Run(this, parentActive, changed);
  const size_t last = changed.size();
  if (!template_) {
    World& w = World::Current();
    // By index: a nested call may grow the list.
    for (size_t i = first; i < last; ++i) {
      GameObject* g = changed[i];
      if (g->activeInHierarchy_ != now) continue;  // flipped back by an earlier callback
      if (now)
        w.OnActivated(*g);
      else
        w.OnDeactivated(*g);
    }
  }
  changed.resize(first);
}

// ---- Behaviour ----------------------------------------------------------------------------------

bool Behaviour::isActiveAndEnabled() const { return enabled_ && gameObject().activeInHierarchy(); }

void Behaviour::set_enabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  GameObject& go = gameObject();
  if (go.isTemplate() || !awoken() || !go.activeInHierarchy()) return;
  if (e)
    World::Current().OnBehaviourEnabled(*this);
  else
    World::Current().OnBehaviourDisabled(*this);
}

RoutineHandle Behaviour::StartCoroutine(Routine routine) {
  if (gameObject().isTemplate() || !gameObject().activeInHierarchy()) {
    Log::Warning(Str("Routine not started: '", gameObject().name(), "' is inactive"));
    return {};
  }
  return World::Current().routines().Start(this, std::move(routine));
}

void Behaviour::StopCoroutine(const RoutineHandle& handle) { World::Current().routines().Stop(handle); }

void Behaviour::StopAllCoroutines() { World::Current().routines().StopAll(this); }

}  // namespace ih
