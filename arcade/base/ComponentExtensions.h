#pragma once
// Member-wise copies of components through the type registry.
#include <type_traits>

#include "engine/core/GameObject.h"

namespace ih {

class ComponentExtensions {
 public:
  // Copies the fields registered on the exact runtime class of `comp` (its own, not inherited ones)
  // from `other`, and returns `comp`. When the two runtime classes differ nothing is copied and the
  // result is null. References are copied as they are.
  static Component* GetCopyOf(Component* comp, const Component* other);
  template <typename T>
    requires std::is_base_of_v<Component, T>
  static T* GetCopyOf(T* comp, const T* other) {
    return static_cast<T*>(GetCopyOf(static_cast<Component*>(comp), static_cast<const Component*>(other)));
  }

  // A new component of `toAdd`'s registered class on `object` (Awake runs as it is added), then
  // GetCopyOf(new, toAdd). Null, with an error, when that class cannot be made.
  static Component* AddComponent(GameObject& object, const Component& toAdd);
  template <typename T>
    requires std::is_base_of_v<Component, T>
  static T* AddComponent(GameObject& object, const T& toAdd) {
    return static_cast<T*>(AddComponent(object, static_cast<const Component&>(toAdd)));
  }
};

}  // namespace ih
