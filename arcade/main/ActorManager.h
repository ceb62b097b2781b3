#pragma once
// The shop's workers at work. A worker sent to a pending demand first fetches what the demand wants
// (unless it carries it already), filling its stack at the supplies, then hands it over at the demand's
// place and, while it still carries something another pending demand takes, goes straight on there;
// otherwise it walks back to its place in the wait line, one unit apart in hiring order. Upgrades hire
// workers (ChangeActorCount), let them carry more (ChangeActorCapacity) and walk faster
// (ChangeActorSpeed), each called with the upgrade's level.
#include <vector>

#include "arcade/base/ActorManagerBase.h"
#include "arcade/main/Actor.h"

namespace ih {

class ActorManager : public ActorManagerBase {
 public:
  static constexpr float kBaseSpeed = 3.5f;  // a worker's speed at speed level 0, units per second

  Ref<Actor> employeeActorTemplate;
  int currentActorCapacity = 0;  // extra items a worker carries beyond its template's stack
  int currentActorSpeed = 0;

  // Hires one worker under the wait line and sends it to its place there; none without a template.
  virtual Actor* CreateActor();
  // Hires until there are `level` workers; never dismisses one.
  virtual void ChangeActorCount(int level);
  virtual void ChangeActorCapacity(int level);
  // Every worker walks at kBaseSpeed × (1 + 0.2 × level); so do workers hired later.
  virtual void ChangeActorSpeed(int level);
  // Run on the worker: fetches `requestedProduct` from the first supply that has it, then fills the
  // stack at whatever supplies have something, in shuffled order.
  virtual Routine GetProducts(Ref<ActorBase> actor, Ref<ProductDefinitionBase> requestedProduct);
  // The supply pool in a fresh random order. The list is reused: read it before the next call.
  virtual const std::vector<Ref<ActorSupplyJobBase>>& RearrangedJobProducersPool();
  // Stands at `supply` until it has handed over one more item or has nothing left.
  virtual Routine PullProduct(Ref<ActorBase> actor, Ref<ActorSupplyJobBase> supply);

  Routine ActorLifeCycleCR(Ref<ActorBase> actor) override;
  void GotoWaitQueue(ActorBase* actor) override;

  // A worker's place in the wait line.
  Vector3 WaitPlace(const ActorBase* actor) const;
  // Whether a worker is loaded at `supply`. A place that also takes products (a shelf that customers
  // buy from) serves only carriers marked as demanders: it takes an unmarked worker's load before
  // giving, so the two could pass an item back and forth for ever, and gives a supplier nothing.
  static bool SuppliesTo(const ActorSupplyJobBase& supply, const ActorBase& actor);

 private:
  void ApplyUpgrades(ActorBase& actor) const;

  std::vector<Ref<ActorSupplyJobBase>> rearranged_;
  bool speedUpgraded_ = false;
  bool warnedNoTemplate_ = false;
};

}  // namespace ih
