#pragma once
// A place as the workers see it. Demand jobs (a shelf waiting to be filled) and supply jobs (a generator,
// a stocked shelf) are told apart by their own classes; both answer the same questions. The
// implementations take the place's container and allocater from their own object.
#include "arcade/base/ProductAllocaterBase.h"
#include "arcade/base/ProductContainerBase.h"
#include "engine/core/Component.h"

namespace ih {

class ActorJobBase : public Behaviour {
 public:
  Ref<ProductContainerBase> container;  // the place's own container, or none
  Ref<ProductAllocaterBase> allocater;  // the place's allocater, or none

  virtual Transform* WalkTransform() = 0;  // where a worker stands to be served
  virtual bool CheckProductDefinition(const ProductDefinitionBase* product) = 0;
  virtual bool Available() = 0;
  // Start and stop the place's exchange with the actor's object.
  virtual void Activate(GameObject* interactor) = 0;
  virtual void Deactivate(GameObject* interactor) = 0;
};

}  // namespace ih
