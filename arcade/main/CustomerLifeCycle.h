#pragma once
// A shop's customer, from the door to the door: walks to `shelf` and takes one to `maxProducts` items
// there (waiting while it is empty), lines up in `queue`, and once at the head with its slot reached
// is served at `counter`, which takes everything it accepts; then the customer walks out to
// `exitTransform` and is gone. Customers are marked as demanders, so a shelf that also takes products
// only hands them over.
#include <string>
#include <vector>

#include "arcade/base/ActorDemandJobBase.h"
#include "arcade/base/ActorLifeCycleBase.h"
#include "arcade/base/ActorSupplyJobBase.h"
#include "arcade/main/ActorQueue.h"
#include "engine/routine/Routine.h"

namespace ih {

class CustomerLifeCycle : public ActorLifeCycleBase {
 public:
  Ref<ActorSupplyJobBase> shelf;
  // Where to look for the shelf below the shop while `shelf` is unset, for a shelf in a building that is
  // built later ("Bakery/Bakery/BreadShelf"): until it stands, this life cycle asks for nobody.
  std::string shelfPath;
  Ref<ActorQueue> queue;
  Ref<ActorDemandJobBase> counter;
  Ref<Transform> exitTransform;  // the requester's spawn node when unset
  int minProducts = 1;
  int maxProducts = 2;
  int customerLimit = -1;  // customers of this cycle in the shop at once; -1: as many as the requester sends

  // With its shelf, queue and counter set and room for another customer.
  bool IsRequesting() override;
  void Begin(ActorBase* customer) override;
  // Run on the customer, so it ends with it.
  virtual Routine ShopCR(Ref<ActorBase> customer);

  int customerCount();

 private:
  bool CounterTakesSomething(ProductContainerBase& carried) const;
  void FindShelf();
  std::vector<Ref<ActorBase>> customers_;
};

}  // namespace ih
