#pragma once
// Pooled copies: what a level fires, blows up and plays by the hundred (shots, blasts, hit effects)
// comes from here instead of `Instantiate`, so warm frames build no new objects.
//
//   Bullet* shot = Spawn(*bulletTemplate, barrel);   // as Instantiate(*bulletTemplate, barrel)
//   ...
//   Destroy(shot->gameObject(), 1.f);                // parks it for the next Spawn of that template
//
// A spawned copy is the same as a fresh one: every registered field is copied from the template again
// (references into the tree remapped), the objects get new instance ids in copy order, and Awake and
// OnEnable run before Spawn returns, Start before the first update. Refs to the parked copy read empty,
// as they would after destruction. A class on a pooled template therefore sets whatever private state
// it keeps in Awake (or OnEnable), not in its member initialisers alone.
//
// Destroying the copy's root runs OnDisable and OnDestroy as usual, then parks it. A copy that no longer
// has its template's shape (a child detached or destroyed, a component added) is deleted instead, and so
// is one destroyed with an ancestor. Parked copies live until the world goes.
#include "engine/reflect/Instantiate.h"

namespace ih {

GameObject* Spawn(const GameObject& original, Transform* parent = nullptr);
GameObject* Spawn(const GameObject& original, Vector3 position, const Quaternion& rotation,
                  Transform* parent = nullptr);

// The copy's component matching `original` (a component of the template).
Component* SpawnComponent(const Component& original, Transform* parent, const Vector3* position,
                          const Quaternion* rotation);

template <typename T>
T* Spawn(const T& original, Transform* parent = nullptr)
  requires(std::is_base_of_v<Component, T>)
{
  return static_cast<T*>(SpawnComponent(original, parent, nullptr, nullptr));
}
template <typename T>
T* Spawn(const T& original, Vector3 position, const Quaternion& rotation, Transform* parent = nullptr)
  requires(std::is_base_of_v<Component, T>)
{
  return static_cast<T*>(SpawnComponent(original, parent, &position, &rotation));
}

}  // namespace ih
