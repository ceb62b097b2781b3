#pragma once
// Owns a shop's workers: keeps the pending demands and the usable supplies of its products and, once a
// second, sends a free worker to the oldest pending demand that has room.
#include <vector>

#include "arcade/base/ActorBase.h"
#include "arcade/base/ActorDemandJobBase.h"
#include "arcade/base/ActorSupplyJobBase.h"
#include "arcade/base/ProductDefinitionBase.h"
#include "arcade/base/ShopBase.h"
#include "engine/core/Component.h"
#include "engine/routine/Routine.h"

namespace ih {

class ActorManagerBase : public Behaviour {
 public:
  Ref<Transform> actorWaitQueue;  // head of the workers' wait line
  std::vector<Ref<ProductDefinitionBase>> productDefinitions;  // the products it handles
  std::vector<Ref<ActorSupplyJobBase>> supplyJobsPool;
  std::vector<Ref<ActorDemandJobBase>> demandJobsPool;  // pending demands, oldest first
  std::vector<Ref<ActorBase>> actors;                   // its workers, in creation order
  Ref<ShopBase> ownerShop;

  // Finds the shop, empties both pools, gathers the supplies (Prepare) and starts the request loop.
  void Start() override;
  // The supply pool: every supply job below the shop, inactive ones too, that gives one of its products.
  virtual void Prepare();
  // The demand job on `requester`'s object becomes pending, unless it already is.
  virtual void Request(GameObject* requester);
  // Once a second: a free worker takes the first pending demand that has room and starts its cycle.
  virtual Routine RequestCR();
  // Run before a free worker's job is chosen; a place for a game to reorder the pool.
  virtual void SortJobs(ActorBase* actor);
  // Withdraws the demand of `requester`'s place: it leaves the pool, and every worker serving it is freed
  // and sent back to the wait line.
  virtual void Remove(GameObject* requester);
  // A worker's service of its demand job, run on the worker. The base only waits a frame.
  virtual Routine ActorLifeCycleCR(Ref<ActorBase> actor);
  // Some worker has no demand job.
  virtual bool HasFree();
  // The first worker without a demand job, with every routine it ran stopped; none when all are busy.
  virtual ActorBase* GetFree();
  // Base: the worker stops where it is (its path is dropped) and every routine it runs ends.
  virtual void GotoWaitQueue(ActorBase* actor);

  // Some product of `definitions` is one this manager handles.
  bool SharesDefinition(const std::vector<Ref<ProductDefinitionBase>>& definitions) const;
  // Some product this manager handles is one the job deals in.
  bool Handles(ActorSupplyJobBase& job) const;

 protected:
  // Drops workers and jobs whose objects have gone.
  void PurgeGone();

 private:
  bool warnedNoShop_ = false;
};

}  // namespace ih
