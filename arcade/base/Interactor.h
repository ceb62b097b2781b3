#pragma once
// A skeleton for interaction points that a game may build on; the framework gives it no behaviour.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace ih {

class IInteractable {
 public:
  virtual ~IInteractable() = default;
  virtual bool Interact(float value) = 0;
};

class Interactor : public Behaviour {
 public:
  Ref<GameObject> interactableObject;

  IInteractable* interactable() const { return interactable_; }  // never set by the framework
  virtual void Init(GameObject* object) { interactableObject = object; }
  virtual void Activate(bool state) { (void)state; }
  virtual void SetValue(float value) { (void)value; }

 private:
  IInteractable* interactable_ = nullptr;
};

}  // namespace ih
