#pragma once
// A place in a shop (a shelf, a machine, a counter) that moves products one at a time between its own
// container and the container of whoever stands at it: the player, or a worker sent by an actor
// manager. It takes what it accepts when it has a demand job, gives what it has or makes when it has a
// supply job, each move after a short progress ring. A place without a container of its own is a
// consumer (it uses up what it takes) or a generator (it makes what it gives).
#include <utility>
#include <vector>

#include "arcade/base/ProductContainerBase.h"
#include "arcade/base/ProductDefinitionBase.h"
#include "engine/core/Component.h"
#include "engine/routine/Routine.h"
#include "engine/ui/UIEvent.h"

namespace ih {

class ActorDemandJobBase;
class ActorManagerBase;
class ActorSupplyJobBase;
class ProductProgressCanvasBase;

class ProductAllocaterBase : public Behaviour {
 public:
  std::vector<Ref<ProductDefinitionBase>> definitions;  // the products this place handles
  float demandDuration = 0.3f;  // seconds to take one item
  float supplyDuration = 0.3f;  // seconds to give one item
  float interactDuration = 0.3f;  // pause between two moves
  Ref<ProductProgressCanvasBase> productProgressCanvas;
  // The running exchange per carried container.
  std::vector<std::pair<Ref<ProductContainerBase>, RoutineHandle>> containersDict;
  Ref<ProductContainerBase> container;  // the place's own, or none
  Ref<ActorDemandJobBase> demandJob;
  Ref<ActorSupplyJobBase> supplyJob;
  std::vector<Ref<ActorManagerBase>> actorManagers;  // the shop's managers of these products
  // A consumer has used up an item of this product (a sale at a counter, say).
  UIEvent1<ProductDefinitionBase*> ProductConsumed;

  // Finds the place's container, jobs and label, and the shop's managers of its products; a supply job
  // joins their supply pools.
  void Awake() override;
  // Starts (or restarts) the exchange with the container on `interactor`'s object; an actor runs it, so
  // it ends with the actor. Nothing without a container there.
  virtual void Activate(GameObject* interactor);
  virtual void Deactivate(GameObject* interactor);
  // One move per pass, then interactDuration, until stopped.
  virtual Routine InteractionCR(Ref<GameObject> interactor);

  // The exchange running for `carried`, if any.
  RoutineHandle* ExchangeFor(const ProductContainerBase* carried);

 private:
  // One pass's move: the place uses up (Consume) or stores (Store) an item of the carrier's, or makes (Make)
  // or hands over (Hand) one for the carrier.
  enum class Move { None, Consume, Store, Make, Hand };
  struct Step {
    Move move = Move::None;
    Ref<ProductDefinitionBase> product;
  };
  // What this pass does for `carried`: taking comes first, giving only when nothing is taken. `mode` is +1
  // for a carrier that only receives here, -1 for one that only delivers, 0 for either.
  Step PlanStep(ProductContainerBase& carried, int mode);
  // Makes the move once its progress ring has filled, if it can still be made.
  void FinishStep(const Step& step, ProductContainerBase& carried, GameObject* interactor);
  // The first of `definitions` that `from` has free.
  ProductDefinitionBase* FirstHeld(ProductContainerBase& from) const;
};

}  // namespace ih
