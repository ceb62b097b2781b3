#pragma once
// The places as workers see them: a demand job on a place that takes products, a supply job on one that
// gives them. Both take the place's container and allocater from their own object and hand the actual
// exchange to the allocater.
#include "arcade/base/ActorDemandJobBase.h"
#include "arcade/base/ActorSupplyJobBase.h"

namespace ih {

namespace detail {
// What the two jobs share: a place accepts a product its allocater lists, or, without an allocater,
// one its container holds.
bool PlaceHandles(const ProductAllocaterBase* allocater, ProductContainerBase* container,
                  const ProductDefinitionBase* product);
}  // namespace detail

class ActorDemandJob : public ActorDemandJobBase {
 public:
  Ref<Transform> walkTransform;  // where a worker stands to hand over; the place itself when unset

  void Awake() override;
  Transform* WalkTransform() override;
  bool CheckProductDefinition(const ProductDefinitionBase* product) override;
  // The place has a container with room.
  bool Available() override;
  void Activate(GameObject* interactor) override;
  void Deactivate(GameObject* interactor) override;
};

class ActorSupplyJob : public ActorSupplyJobBase {
 public:
  Ref<Transform> walkTransform;

  void Awake() override;
  Transform* WalkTransform() override;
  bool CheckProductDefinition(const ProductDefinitionBase* product) override;
  // A generator always has something; a place with a container once it holds an item.
  bool Available() override;
  void Activate(GameObject* interactor) override;
  void Deactivate(GameObject* interactor) override;
};

}  // namespace ih
