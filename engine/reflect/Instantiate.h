#pragma once
// Copies of object trees: templates from the assets or live objects.
#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {

// Deep copy of `src` and its children. References that point inside the copied tree are remapped to the
// copy; references outside it stay. `asTemplate` makes a template (no callbacks, not in the world).
// `map` receives old → new for every object and component.
GameObject* CloneTree(const GameObject& src, bool asTemplate, CloneMap& map);

// Several trees copied together, so references between them are remapped too (scenes).
std::vector<GameObject*> CloneForest(const std::vector<const GameObject*>& roots, bool asTemplate, CloneMap& map);

// A live copy of a template or live object: placed under `parent` with the template's own local
// placement, Awake/OnEnable of its active components done before returning. The root's name gets
// the "(Clone)" suffix.
// Null, with a logged error, when `original` is a copy still waking up or what one was copied from:
// that copy would make another of itself while it wakes, and so on without end.
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
GameObject* Instantiate(const GameObject& original, Vector3 position, const Quaternion& rotation,
                        Transform* parent = nullptr);

// Copy of the object tree a component sits on; returns the copy's matching component.
Component* InstantiateComponent(const Component& original, Transform* parent, const Vector3* position,
                                const Quaternion* rotation);

template <typename T>
T* Instantiate(const T& original, Transform* parent = nullptr)
  requires(std::is_base_of_v<Component, T>)
{
  return static_cast<T*>(InstantiateComponent(original, parent, nullptr, nullptr));
}
template <typename T>
T* Instantiate(const T& original, Vector3 position, const Quaternion& rotation, Transform* parent = nullptr)
  requires(std::is_base_of_v<Component, T>)
{
  return static_cast<T*>(InstantiateComponent(original, parent, &position, &rotation));
}
template <typename T>
T* Instantiate(const Ref<T>& original, Transform* parent = nullptr) {
  return original ? Instantiate(*original.get(), parent) : nullptr;
}
template <typename T>
T* Instantiate(const Ref<T>& original, Vector3 position, const Quaternion& rotation, Transform* parent = nullptr) {
  return original ? Instantiate(*original.get(), position, rotation, parent) : nullptr;
}

// Adds a component of `model`'s type to `go` with `model`'s field values (references unchanged).
Component* AddComponentCopy(GameObject& go, const Component& model);

}  // namespace ih
