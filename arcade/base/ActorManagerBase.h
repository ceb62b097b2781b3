#pragma once
// Owns a shop's workers: keeps the pending demands and the usable supplies of its products and sends a
// free worker to the oldest pending demand.
#include <vector>

#include "arcade/base/ActorBase.h"
#include "arcade/base/ActorDemandJobBase.h"
#include "arcade/base/ActorSupplyJobBase.h"
#include "arcade/base/ProductDefinitionBase.h"
#include "arcade/base/ShopBase.h"
#include "engine/core/Component.h"

namespace ih {

class ActorManagerBase : public Behaviour {
 public:
  Ref<Transform> actorWaitQueue;  // head of the workers' wait line
  std::vector<Ref<ProductDefinitionBase>> productDefinitions;  // the products it handles
  std::vector<Ref<ActorSupplyJobBase>> supplyJobsPool;
  std::vector<Ref<ActorDemandJobBase>> demandJobsPool;  // pending demands, oldest first
  std::vector<Ref<ActorBase>> actors;                   // its workers, in creation order
  Ref<ShopBase> ownerShop;

  // Withdraws the demand of `requester`'s place: it leaves the pool, and every worker serving it is freed
  // and sent back to the wait line.
  virtual void Remove(GameObject* requester);
  // Base: the worker stops where it is (its path is dropped) and every routine it runs ends.
  virtual void GotoWaitQueue(ActorBase* actor);

  // Some product of `definitions` is one this manager handles.
  bool SharesDefinition(const std::vector<Ref<ProductDefinitionBase>>& definitions) const;
};

}  // namespace ih
