/*
 * Runs each customer's visit as one coroutine, ShopCR, which Begin sets on the actor. IsRequesting
 * decides whether another customer is wanted, from the stations being set and the number still
 * alive. Within a visit the stages go shelf, queue, counter, door, and a stage whose station is
 * unset is passed over. The stations do the handing over themselves between Activate and
 * Deactivate, while the coroutine only watches the basket.
 */
#include "arcade/main/CustomerLifeCycle.h"

#include <algorithm>

#include "arcade/base/ActorRequesterBase.h"
#include "engine/core/GameObject.h"
#include "engine/math/Random.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(CustomerLifeCycle, ActorLifeCycleBase) {
  t.Field("shelf", &CustomerLifeCycle::shelf);
  t.Field("shelfPath", &CustomerLifeCycle::shelfPath);
  t.Field("queue", &CustomerLifeCycle::queue);
  t.Field("counter", &CustomerLifeCycle::counter);
  t.Field("exitTransform", &CustomerLifeCycle::exitTransform);
  t.Field("minProducts", &CustomerLifeCycle::minProducts);
  t.Field("maxProducts", &CustomerLifeCycle::maxProducts);
  t.Field("customerLimit", &CustomerLifeCycle::customerLimit);
}

int CustomerLifeCycle::customerCount() {
  // Destroyed customers read as null and are dropped here, so leaving the shop needs no sign-off.
  // With a limit of 3, a new one is wanted as soon as one of three is gone.
  std::erase_if(customers_, [](const Ref<ActorBase>& c) { return !c; });
  return static_cast<int>(customers_.size());
}

void CustomerLifeCycle::FindShelf() {
  // Called on each request, so the lookup repeats until the shelf exists and costs nothing after
  // that.
  if (shelf || shelfPath.empty() || !ownerShop) return;
  if (Transform* t = ownerShop->transform().Find(shelfPath)) shelf = t->gameObject().GetComponent<ActorSupplyJobBase>();
}

bool CustomerLifeCycle::IsRequesting() {
  FindShelf();
  return shelf && queue && counter && (customerLimit == -1 || customerCount() < customerLimit);
}

void CustomerLifeCycle::Begin(ActorBase* customer) {
  if (!customer) return;
  customers_.emplace_back(customer);
  customer->SetRoutine(ShopCR(customer), true);
}

bool CustomerLifeCycle::CounterTakesSomething(ProductContainerBase& carried) const {
  // False ends the wait at the counter, so a counter without an allocater lets the customer go at
  // once with a full basket.
  if (!counter || !counter->allocater) return false;
  for (const Ref<ProductDefinitionBase>& d : counter->allocater->definitions)
    if (d && carried.HasProduct(d.get())) return true;
  return false;
}

Routine CustomerLifeCycle::ShopCR(Ref<ActorBase> customer) {
  Ref<CustomerLifeCycle> self = this;
  if (!customer || !customer->container) co_return;
  ProductContainerBase& basket = *customer->container;
  // The upper bound is exclusive, hence the + 1: limits 1 and 2 give Range(1, 3), so 1 or 2. A
  // maximum below the minimum falls back to the minimum: 3 and 2 give Range(3, 4), so 3.
  int wanted = Random::Range(std::max(minProducts, 1), std::max(maxProducts, minProducts) + 1);
  // A negative capacity means no limit here; a capacity of 0 makes the shelf wait end at once.
  if (const int room = basket.capacity(); room >= 0) wanted = std::min(wanted, room);

  if (shelf) {
    co_await customer->Walk(WalkPoint(*shelf), "Walk", "Idle", false);
    // Repeated after each wait, since the life cycle, the customer or a station can be destroyed
    // meanwhile. `basket` is a plain reference into the customer, so it must not be touched before
    // the customer is tested.
    if (!self || !customer) co_return;
    if (shelf) {
      shelf->Activate(&customer->gameObject());
      while (self && customer && shelf && basket.productCount() < wanted && basket.Available()) co_await Wait::Frame();
      if (!self || !customer) co_return;
      if (shelf) shelf->Deactivate(&customer->gameObject());
    }
  }

  if (queue) {
    while (self && customer && queue && !queue->available()) co_await Wait::Frame();
    if (!self || !customer) co_return;
    if (queue) {
      queue->Add(customer.get());
      while (self && customer && queue && !(queue->CanPull(false) && queue->actors.front() == customer))
        co_await Wait::Frame();
      if (!self || !customer) co_return;
    }
  }

  if (counter) {
    counter->Activate(&customer->gameObject());
    while (self && customer && counter && CounterTakesSomething(basket)) co_await Wait::Frame();
    if (!self || !customer) co_return;
    if (counter) counter->Deactivate(&customer->gameObject());
  }
  // The customer holds the head of the queue while being served; leaving earlier would let the
  // next one step up to an occupied counter.
  if (queue) queue->Remove(customer.get());

  Transform* door = exitTransform ? exitTransform.get() : requester ? &requester->spawnParent() : nullptr;
  if (door) {
    co_await customer->Walk(door->position(), "Walk", "Idle", false);
    // From here on nothing of the life cycle is used, so only the customer has to be alive still.
    if (!customer) co_return;
  }
  Destroy(&customer->gameObject());
}

}  // namespace ih
