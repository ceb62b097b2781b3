/*
 * Runs timed exchanges between a place and the containers of those standing at it. Activate starts
 * one coroutine per carried container and keeps its handle in containersDict; Deactivate stops it
 * and drops the entry. Each pass of InteractionCR asks PlanStep for one move, waits out its
 * duration and hands it to FinishStep. Planning reserves nothing, so FinishStep tests the
 * conditions again before an item moves. Awake has to run first, because the plan depends on which
 * container and jobs it found.
 */
#include "arcade/base/ProductAllocaterBase.h"

#include <algorithm>

#include "arcade/base/ActorBase.h"
#include "arcade/base/ActorDemandJobBase.h"
#include "arcade/base/ActorManagerBase.h"
#include "arcade/base/ActorMarkers.h"
#include "arcade/base/ActorSupplyJobBase.h"
#include "arcade/base/ListExtensions.h"
#include "arcade/base/OrvoConfigurableAttribute.h"
#include "arcade/base/ProductProgressCanvasBase.h"
#include "arcade/base/ShopBase.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(ProductAllocaterBase, Behaviour) {
  // The durations are open to designer overrides.
  OrvoConfigurableAttribute::Mark(t);
  t.Field("definitions", &ProductAllocaterBase::definitions);
  t.Field("demandDuration", &ProductAllocaterBase::demandDuration);
  t.Field("supplyDuration", &ProductAllocaterBase::supplyDuration);
  t.Field("interactDuration", &ProductAllocaterBase::interactDuration);
  t.Field("productProgressCanvas", &ProductAllocaterBase::productProgressCanvas);
}

void ProductAllocaterBase::Awake() {
  container = GetComponent<ProductContainerBase>();
  demandJob = GetComponent<ActorDemandJobBase>();
  supplyJob = GetComponent<ActorSupplyJobBase>();
  productProgressCanvas = GetComponentInChildren<ProductProgressCanvasBase>(true);
  if (productProgressCanvas && !definitions.empty())
    productProgressCanvas->SetProductDefiniton(definitions.front().get());

  // Emptied first so that a repeated Awake does not list a manager twice.
  actorManagers.clear();
  if (ShopBase* shop = GetComponentInParent<ShopBase>(true)) {
    for (ActorManagerBase* m : shop->GetComponentsInChildren<ActorManagerBase>())
      if (m->SharesDefinition(definitions)) actorManagers.emplace_back(m);
  }
  // Each pool is searched before the job is added, so a job already listed there is not entered a
  // second time.
  if (supplyJob) {
    for (const Ref<ActorManagerBase>& m : actorManagers) {
      auto& pool = m->supplyJobsPool;
      if (std::none_of(pool.begin(), pool.end(), [this](const Ref<ActorSupplyJobBase>& j) { return j == supplyJob; }))
        pool.push_back(supplyJob);
    }
  }
}

// The result points into containersDict and holds only until an entry is added or erased. Activate
// therefore purges before the call, and Deactivate stops the handle before erasing.
RoutineHandle* ProductAllocaterBase::ExchangeFor(const ProductContainerBase* carried) {
  for (auto& [c, handle] : containersDict)
    if (c.get() == carried) return &handle;
  return nullptr;
}

void ProductAllocaterBase::Activate(GameObject* interactor) {
  if (!interactor) return;
  ProductContainerBase* carried = interactor->GetComponent<ProductContainerBase>();
  if (!carried) return;
  std::erase_if(containersDict, [](const auto& e) { return !e.first; });
  RoutineHandle* running = ExchangeFor(carried);
  // The old routine stops before the new one starts; otherwise two routines would move items for
  // the same carrier.
  if (running) World::Current().routines().Stop(*running);
  ActorBase* actor = interactor->GetComponent<ActorBase>();
  RoutineHandle handle = actor ? actor->StartCoroutine(InteractionCR(interactor)) : StartCoroutine(InteractionCR(interactor));
  if (running)
    *running = handle;
  else
    containersDict.emplace_back(carried, handle);
}

void ProductAllocaterBase::Deactivate(GameObject* interactor) {
  if (!interactor) return;
  ProductContainerBase* carried = interactor->GetComponent<ProductContainerBase>();
  RoutineHandle* running = carried ? ExchangeFor(carried) : nullptr;
  if (!running) return;
  if (productProgressCanvas) productProgressCanvas->StopProgress(&carried->gameObject(), false);
  // Stopping during the wait abandons the planned move: FinishStep has not run yet, so no item has
  // changed hands.
  World::Current().routines().Stop(*running);
  std::erase_if(containersDict, [carried](const auto& e) { return e.first.get() == carried || !e.first; });
}

// The order of `definitions` is the priority: with Apple listed before Bread and both held, Apple
// is chosen until no free one is left. Null entries are skipped.
ProductDefinitionBase* ProductAllocaterBase::FirstHeld(ProductContainerBase& from) const {
  for (const Ref<ProductDefinitionBase>& d : definitions)
    if (d && from.HasProduct(d.get())) return d.get();
  return nullptr;
}

// Mode 0 relies on the jobs; +1 and -1 skip the job tests because InteractionCR sets them only
// when both jobs exist. A full place does not end the plan: at 4 of 4 items, Store is passed over
// and a mode 0 carrier with room can still be handed something.
ProductAllocaterBase::Step ProductAllocaterBase::PlanStep(ProductContainerBase& carried, int mode) {
  if ((mode == 0 && demandJob) || mode == -1) {
    if (!container) {
      if (ProductDefinitionBase* wanted = FirstHeld(carried)) return {Move::Consume, wanted};
    } else if (container->Available()) {
      if (ProductDefinitionBase* wanted = FirstHeld(carried)) return {Move::Store, wanted};
    }
  }
  if (((mode == 0 && supplyJob) || mode == 1) && carried.Available()) {
    if (!container) {
      // GetRandom logs an error on an empty list, so a generator without definitions plans no move
      // instead.
      if (!definitions.empty()) return {Move::Make, ListExtensions::GetRandom(definitions)};
    } else if (ProductDefinitionBase* offered = FirstHeld(*container)) {
      return {Move::Hand, offered};
    }
  }
  return {};
}

void ProductAllocaterBase::FinishStep(const Step& step, ProductContainerBase& carried, GameObject* interactor) {
  ProductDefinitionBase* product = step.product.get();
  // Null when a generator drew an empty entry, or when the definition went away during the wait.
  if (!product) return;
  switch (step.move) {
    case Move::Consume:
      if (!carried.HasProduct(product)) return;
      if (ProductItem* used = carried.UseProduct(product, nullptr)) {
        used->transform().SetParent(nullptr, true);
        Destroy(&used->gameObject());
        ProductConsumed.Invoke(product);
      }
      return;
    case Move::Store:
      // The place may have filled up meanwhile (a worker and the player at once): nothing moves then.
      if (!container || !carried.HasProduct(product) || !container->Available()) return;
      if (ProductItem* item = carried.UseProduct(product, &container->gameObject())) container->Pull(item, interactor);
      // Checked after the pull, so it catches the item that filled the place: with room for 3 and
      // 2 held, this pull makes 3 and the managers are asked to remove the place.
      if (!container->Available())
        for (const Ref<ActorManagerBase>& m : actorManagers)
          if (m) m->Remove(&gameObject());
      return;
    case Move::Make:
      if (!carried.Available()) return;
      // Generated under this place so that the item starts out here; Pull then moves it under the
      // carrier with its world position kept.
      if (ProductItem* item = product->Generate(&transform())) carried.Pull(item, nullptr);
      return;
    case Move::Hand:
      if (!container || !container->HasProduct(product) || !carried.Available()) return;
      if (ProductItem* item = container->UseProduct(product, &carried.gameObject())) carried.Pull(item, interactor);
      return;
    case Move::None:
      return;
  }
}

Routine ProductAllocaterBase::InteractionCR(Ref<GameObject> interactor) {
  // An actor runs this routine: the place may go while the actor lives on.
  Ref<ProductAllocaterBase> self = this;
  while (interactor && self) {
    Ref<ProductContainerBase> carried = interactor->GetComponent<ProductContainerBase>();
    int mode = 0;
    // Markers count only where both jobs exist. A demander only receives, a supplier only
    // delivers, an interactor with neither marker may do both, and one with both is treated as a
    // demander.
    if (demandJob && supplyJob) {
      if (interactor->GetComponent<DemanderActorBase>())
        mode = 1;
      else if (interactor->GetComponent<SupplierActorBase>())
        mode = -1;
    }
    const Step step = carried ? PlanStep(*carried, mode) : Step{};
    if (step.move != Move::None) {
      const bool takes = step.move == Move::Consume || step.move == Move::Store;
      const float duration = takes ? demandDuration : supplyDuration;
      // The ring shows over whoever receives: the place for what it takes, the carrier for what it gets.
      GameObject* ring = step.move == Move::Consume ? &gameObject()
                         : step.move == Move::Store ? &container->gameObject()
                                                    : &carried->gameObject();
      if (productProgressCanvas) productProgressCanvas->StartProgress(ring, duration);
      co_await Wait::Seconds(duration);
      // The place may have been destroyed during the wait, so `self` is tested before any member
      // is touched.
      if (!self) co_return;
      if (carried) FinishStep(step, *carried, interactor.get());
    }
    // Waits even when no move was possible; without it an idle pass would loop without ever
    // yielding. With the default durations an item takes 0.3 + 0.3 = 0.6 seconds, so ten take
    // about 6.
    co_await Wait::Seconds(self->interactDuration);
  }
}

}  // namespace ih
