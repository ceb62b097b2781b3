#pragma once
#include <vector>

#include "engine/core/Object.h"
#include "engine/routine/Routine.h"

namespace ih {

class GameObject;
class Transform;
class Collider;
struct Collision;

// Something attached to a game object.
class Behaviour;

class Component : public Object {
 public:
  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  const std::string& tag() const;
  bool CompareTag(const std::string& t) const { return tag() == t; }

  template <typename T>
  T* GetComponent() const;
  template <typename T>
  T* GetComponentInParent(bool includeInactive = false) const;
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T>
  std::vector<T*> GetComponents() const;
  template <typename T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

  bool awoken() const { return awoken_; }
  // Cheaper than a dynamic_cast on the paths every object creation and destruction takes.
  Behaviour* AsBehaviour();
  const Behaviour* AsBehaviour() const;

 protected:
  Component() = default;
  bool isBehaviour_ = false;

 private:
  friend class GameObject;
  friend class World;
  GameObject* gameObject_ = nullptr;
  bool awoken_ = false;
  bool destroyScheduled_ = false;
};

// A component with an enabled flag and the engine's callbacks. Game classes override only what they use.
class Behaviour : public Component {
 public:
  Behaviour() { isBehaviour_ = true; }
  bool enabled() const { return enabled_; }
  void set_enabled(bool e);
  // Enabled and its object is active in the hierarchy.
  bool isActiveAndEnabled() const;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() { wantsFixedUpdate_ = false, ++unwantedCallbacks_; }
  virtual void Update() { wantsUpdate_ = false, ++unwantedCallbacks_; }
  virtual void LateUpdate() { wantsLateUpdate_ = false, ++unwantedCallbacks_; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerStay(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnCollisionEnter(Collision&) {}
  virtual void OnApplicationPause(bool) {}
  virtual void OnApplicationFocus(bool) {}
  virtual void OnApplicationQuit() {}

  // Timed routines run and die with this behaviour's object.
  RoutineHandle StartCoroutine(Routine routine);
  void StopCoroutine(const RoutineHandle& handle);
  void StopAllCoroutines();

  bool started() const { return started_; }

 private:
  friend class World;
  friend class GameObject;
  friend struct CloneAccess;
  bool enabled_ = true;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
  int32_t listIndex_ = -1;      // slots in the world's lists: all behaviours, then per callback
  int32_t fixedIndex_ = -1;
  int32_t updateIndex_ = -1;
  int32_t lateIndex_ = -1;
  int32_t pendingIndex_ = -1;   // slot in the world's list of behaviours waiting for Start
  // Cleared by the base implementations, so the frame loop stops calling callbacks nobody overrides.
  bool wantsFixedUpdate_ = true;
  bool wantsUpdate_ = true;
  bool wantsLateUpdate_ = true;
  static inline uint64_t unwantedCallbacks_ = 0;  // the world compacts its lists when this moves
};

inline Behaviour* Component::AsBehaviour() { return isBehaviour_ ? static_cast<Behaviour*>(this) : nullptr; }
inline const Behaviour* Component::AsBehaviour() const {
  return isBehaviour_ ? static_cast<const Behaviour*>(this) : nullptr;
}

}  // namespace ih
