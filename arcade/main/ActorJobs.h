#pragma once
// The places as workers see them: a demand job on a place that takes products, a supply job on one that
// gives them. Both take the place's container and allocater from their own object and hand the actual
// exchange to the allocater; they differ only in when they can serve.
#include <algorithm>

#include "arcade/base/ActorDemandJobBase.h"
#include "arcade/base/ActorSupplyJobBase.h"
#include "engine/core/GameObject.h"

namespace ih {

template <typename JobBase>
class PlaceJob : public JobBase {
 public:
  Ref<Transform> walkTransform;  // where a worker stands to be served; the place itself when unset

  void Awake() override {
    this->container = this->template GetComponent<ProductContainerBase>();
    this->allocater = this->template GetComponent<ProductAllocaterBase>();
  }
  Transform* WalkTransform() override { return walkTransform ? walkTransform.get() : &this->transform(); }
  // The allocater's list decides; without one, what the place's container holds.
  bool CheckProductDefinition(const ProductDefinitionBase* product) override {
    if (this->allocater) {
      const auto& d = this->allocater->definitions;
      return std::any_of(d.begin(), d.end(), [product](const Ref<ProductDefinitionBase>& x) { return x.get() == product; });
    }
    if (this->container) {
      const auto& p = this->container->products;
      return std::any_of(p.begin(), p.end(), [product](const Ref<ProductItem>& i) { return i && i->definition.get() == product; });
    }
    return false;
  }
  void Activate(GameObject* interactor) override {
    if (this->allocater) this->allocater->Activate(interactor);
  }
  void Deactivate(GameObject* interactor) override {
    if (this->allocater) this->allocater->Deactivate(interactor);
  }
};

class ActorDemandJob : public PlaceJob<ActorDemandJobBase> {
 public:
  // The place has a container with room.
  bool Available() override { return container && container->Available(); }
};

class ActorSupplyJob : public PlaceJob<ActorSupplyJobBase> {
 public:
  // A generator always has something; a place with a container once it holds an item.
  bool Available() override { return !container || container->productCount() >= 1; }
};

}  // namespace ih
