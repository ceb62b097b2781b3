#pragma once
// The framework's way of making objects from templates, adding components and renaming: each runs the
// designer override pass (FieldsConfig::Execute) on the object concerned.
#include <string>
#include <type_traits>

#include "engine/reflect/Instantiate.h"

namespace ih {

namespace detail {
// What a template argument holds: a game object or component, given by pointer, reference or Ref.
template <typename Src>
struct TemplateOf {
  using type = Src;
};
template <typename T>
struct TemplateOf<T*> {
  using type = std::remove_const_t<T>;
};
template <typename T>
struct TemplateOf<Ref<T>> {
  using type = std::remove_const_t<T>;
};
template <typename Src>
using TemplateOfT = typename TemplateOf<Src>::type;

template <typename Src>
concept TemplateArg = std::is_same_v<TemplateOfT<Src>, GameObject> || std::is_base_of_v<Component, TemplateOfT<Src>>;

template <typename Src>
const TemplateOfT<Src>* TemplatePtr(const Src& s) {
  if constexpr (std::is_pointer_v<Src>)
    return s;
  else if constexpr (IsRef<Src>::value)
    return s.get();
  else
    return &s;
}

void MissingTemplate();
}  // namespace detail

class BehaviourExtensions {
 public:
  // The calling behaviour is not used; it only lets the call be written on the caller.

  // Under `parent`, with the template's own local placement taken relative to it.
  template <detail::TemplateArg Src>
  static detail::TemplateOfT<Src>* OrvoInstantiate(const Behaviour*, const Src& original, Transform* parent) {
    return Make(detail::TemplatePtr(original), parent, nullptr, nullptr);
  }
  // At a world position and rotation, with no parent.
  template <detail::TemplateArg Src>
  static detail::TemplateOfT<Src>* OrvoInstantiate(const Behaviour*, const Src& original, Vector3 position,
                                                   const Quaternion& rotation) {
    return Make(detail::TemplatePtr(original), nullptr, &position, &rotation);
  }
  // Under `parent`, keeping the given world position and rotation.
  template <detail::TemplateArg Src>
  static detail::TemplateOfT<Src>* OrvoInstantiate(const Behaviour*, const Src& original, Vector3 position,
                                                   const Quaternion& rotation, Transform* parent) {
    return Make(detail::TemplatePtr(original), parent, &position, &rotation);
  }

  // Runs the override pass on a just-made object (a component's owner, a game object itself; anything
  // else passes untouched) and hands it back.
  template <typename T>
  static T* InstantiatedObject(T* object) {
    ConfigureObject(const_cast<Object*>(static_cast<const Object*>(object)));
    return object;
  }

  template <typename T>
    requires std::is_base_of_v<Component, T>
  static T* OrvoAddComponent(GameObject& object) {
    T* c = object.AddComponent<T>();
    ConfigureObject(&object);
    return c;
  }

  // Renames first, so overrides that match by object name see the new name.
  static void SetName(Behaviour& behaviour, const std::string& name);
  static void SetName(GameObject& object, const std::string& name);

 private:
  friend class OrvoSceneObject;
  static void ConfigureObject(Object* object);

  template <typename T>
  static T* Make(const T* original, Transform* parent, const Vector3* position, const Quaternion* rotation) {
    if (!original) {
      detail::MissingTemplate();
      return nullptr;
    }
    T* copy;
    if constexpr (std::is_same_v<T, GameObject>)
      copy = position ? Instantiate(*original, *position, *rotation, parent) : Instantiate(*original, parent);
    else
      copy = static_cast<T*>(InstantiateComponent(*original, parent, position, rotation));
    return InstantiatedObject(copy);
  }
};

// The same instantiate helpers for code that has no behaviour to call them on.
class OrvoSceneObject {
 public:
  template <detail::TemplateArg Src>
  static detail::TemplateOfT<Src>* OrvoInstantiate(const Src& original, Transform* parent) {
    return BehaviourExtensions::Make(detail::TemplatePtr(original), parent, nullptr, nullptr);
  }
  template <detail::TemplateArg Src>
  static detail::TemplateOfT<Src>* OrvoInstantiate(const Src& original, Vector3 position, const Quaternion& rotation) {
    return BehaviourExtensions::Make(detail::TemplatePtr(original), nullptr, &position, &rotation);
  }
  template <detail::TemplateArg Src>
  static detail::TemplateOfT<Src>* OrvoInstantiate(const Src& original, Vector3 position, const Quaternion& rotation,
                                                   Transform* parent) {
    return BehaviourExtensions::Make(detail::TemplatePtr(original), parent, &position, &rotation);
  }
};

}  // namespace ih
