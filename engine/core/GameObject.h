#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace ih {

class Scene;

class GameObject final : public Object {
 public:
  // Made live in the current world's active scene; the world owns it from then on (templates: CreateTemplate).
  explicit GameObject(std::string name = "GameObject");
  // The same, under `parent` when given, keeping its local placement.
  static GameObject* Create(const std::string& name = "GameObject", Transform* parent = nullptr);
  ~GameObject() override;

  Transform& transform() const { return *transform_; }
  const std::string& tag() const { return tag_; }
  void set_tag(std::string t) { tag_ = std::move(t); }
  bool CompareTag(const std::string& t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void set_layer(int l) { layer_ = l; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  // A template is never updated and only serves as a model to copy; whoever made it owns it (the asset
  // store, or the world for templates a test or benchmark builds in code: KeepTemplateForTest).
  bool isTemplate() const { return template_; }
  bool isDestroyScheduled() const { return destroyScheduled_; }
  Scene* scene() const { return scene_; }

  template <typename T, typename... Args>
  T* AddComponent(Args&&... args) {
    auto* c = new T(std::forward<Args>(args)...);
    AttachComponent(c);
    return c;
  }
  // Takes ownership of a component made elsewhere (the registry's factory) and wakes it if live.
  void AttachComponent(Component* c, bool wake = true);

  template <typename T>
  T* GetComponent() const {
    for (Component* c : components_)
      if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
  }
  template <typename T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (Component* c : components_)
      if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    return out;
  }
  // Self first, then ancestors.
  template <typename T>
  T* GetComponentInParent(bool includeInactive = false) const;
  // Self first, then descendants depth first in child order.
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  template <typename T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const;

  const std::vector<Component*>& components() const { return components_; }

  // Replaces the plain transform by a subclass (e.g. a UI rect transform) before anything refers to it.
  template <typename T>
  T* ReplaceTransform() {
    auto* t = new T();
    SwapTransform(t);
    return t;
  }
  void ReplaceTransformWith(Transform* t) { SwapTransform(t); }

 private:
  friend class World;
  friend class Transform;
  friend class Component;
  friend struct CloneAccess;
  struct TemplateTag {};

 public:
  GameObject(std::string name, TemplateTag);  // used by asset loading and the registry
  // A template, owned by the caller: never live, never in a scene, never called back.
  static GameObject* CreateTemplate(const std::string& name) { return new GameObject(name, TemplateTag{}); }

 private:
  void SwapTransform(Transform* t);
  void RemoveComponent(Component* c);   // destroys it
  void UpdateActiveInHierarchy(bool parentActive);  // recursion on SetActive / reparenting

  std::vector<Component*> components_;  // owned; [0] is the transform
  Transform* transform_ = nullptr;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool template_ = false;
  bool destroyScheduled_ = false;
  bool dontDestroyOnLoad_ = false;
  Scene* scene_ = nullptr;
  GameObject* prevLive_ = nullptr;  // the world's intrusive list of live objects, in creation order
  GameObject* nextLive_ = nullptr;
};

// ---- template definitions needing both classes ----

template <typename T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
  for (const Transform* t = transform_; t; t = t->parent()) {
    const GameObject& g = t->gameObject();
    if (!includeInactive && !g.activeInHierarchy()) continue;
    if (T* c = g.GetComponent<T>()) return c;
  }
  return nullptr;
}

template <typename T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (includeInactive || activeInHierarchy_) {
    if (T* c = GetComponent<T>()) return c;
  }
  for (Transform* child : transform_->children()) {
    if (T* c = child->gameObject().GetComponentInChildren<T>(includeInactive)) return c;
  }
  return nullptr;
}

template <typename T>
void GameObject::CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return;
  for (Component* c : components_)
    if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
  for (Transform* child : transform_->children()) child->gameObject().CollectInChildren<T>(out, includeInactive);
}

template <typename T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}
template <typename T>
T* Component::GetComponentInParent(bool includeInactive) const {
  return gameObject_->GetComponentInParent<T>(includeInactive);
}
template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <typename T>
std::vector<T*> Component::GetComponents() const {
  return gameObject_->GetComponents<T>();
}
template <typename T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
  return gameObject_->GetComponentsInChildren<T>(includeInactive);
}
inline Transform& Component::transform() const { return gameObject_->transform(); }
inline const std::string& Component::tag() const { return gameObject_->tag(); }

}  // namespace ih
