#pragma once
// The trigger zone in front of a product place: the player stepping in starts the place's exchange with
// the player's stack, stepping out stops it.
#include "arcade/base/ProductAllocaterBase.h"
#include "engine/core/Component.h"

namespace ih {

class Collider;

class AllocaterInteractorBase : public Behaviour {
 public:
  Ref<ProductAllocaterBase> allocater;  // the nearest one on this object or above

  void Awake() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

  // The object of the player whose collider touched a zone: its body's object, else the collider's own.
  static GameObject* PlayerObject(Collider& other);
};

}  // namespace ih
