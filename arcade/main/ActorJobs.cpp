#include "arcade/main/ActorJobs.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(ActorDemandJob, ActorDemandJobBase) { t.Field("walkTransform", &ActorDemandJob::walkTransform); }
IH_COMPONENT(ActorSupplyJob, ActorSupplyJobBase) { t.Field("walkTransform", &ActorSupplyJob::walkTransform); }

bool detail::PlaceHandles(const ProductAllocaterBase* allocater, ProductContainerBase* container,
                          const ProductDefinitionBase* product) {
  if (allocater) {
    const auto& d = allocater->definitions;
    return std::any_of(d.begin(), d.end(), [product](const Ref<ProductDefinitionBase>& x) { return x.get() == product; });
  }
  if (container) {
    const auto& p = container->products;
    return std::any_of(p.begin(), p.end(), [product](const Ref<ProductItem>& i) { return i && i->definition.get() == product; });
  }
  return false;
}

void ActorDemandJob::Awake() {
  container = GetComponent<ProductContainerBase>();
  allocater = GetComponent<ProductAllocaterBase>();
}
Transform* ActorDemandJob::WalkTransform() { return walkTransform ? walkTransform.get() : &transform(); }
bool ActorDemandJob::CheckProductDefinition(const ProductDefinitionBase* product) {
  return detail::PlaceHandles(allocater.get(), container.get(), product);
}
bool ActorDemandJob::Available() { return container && container->Available(); }
void ActorDemandJob::Activate(GameObject* interactor) {
  if (allocater) allocater->Activate(interactor);
}
void ActorDemandJob::Deactivate(GameObject* interactor) {
  if (allocater) allocater->Deactivate(interactor);
}

void ActorSupplyJob::Awake() {
  container = GetComponent<ProductContainerBase>();
  allocater = GetComponent<ProductAllocaterBase>();
}
Transform* ActorSupplyJob::WalkTransform() { return walkTransform ? walkTransform.get() : &transform(); }
bool ActorSupplyJob::CheckProductDefinition(const ProductDefinitionBase* product) {
  return detail::PlaceHandles(allocater.get(), container.get(), product);
}
bool ActorSupplyJob::Available() { return !container || container->productCount() >= 1; }
void ActorSupplyJob::Activate(GameObject* interactor) {
  if (allocater) allocater->Activate(interactor);
}
void ActorSupplyJob::Deactivate(GameObject* interactor) {
  if (allocater) allocater->Deactivate(interactor);
}

}  // namespace ih
