/*
 * Turns each ProductConsumed event of the allocater into a payment. Start subscribes Sale, which
 * looks up the product's price and calls the pile's "AddMoney" by name; OnDestroy unsubscribes.
 */
#include "arcade/main/SalesCounter.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_RECORD(ProductPrice) {
  t.Field("product", &ProductPrice::product);
  t.Field("price", &ProductPrice::price).NotNegative();
  t.Field("moneyPile", &ProductPrice::moneyPile);
}

IH_COMPONENT(SalesCounter, Behaviour) {
  t.Field("allocater", &SalesCounter::allocater);
  t.Field("prices", &SalesCounter::prices);
}

void SalesCounter::Start() {
  if (!allocater) allocater = GetComponent<ProductAllocaterBase>();
  if (!allocater) {
    Log::Error(Str("SalesCounter on '", gameObject().name(), "': no product place to sell at"));
    return;
  }
  listener_ = allocater->ProductConsumed.AddListener([this](ProductDefinitionBase* p) { Sale(p); });
}

void SalesCounter::OnDestroy() {
  // The listener captures this, so it must not outlive the counter. An id of 0 means Start never
  // subscribed.
  if (allocater && listener_) allocater->ProductConsumed.RemoveListener(listener_);
}

void SalesCounter::Sale(ProductDefinitionBase* product) {
  for (const ProductPrice& p : prices) {
    if (p.product.get() != product) continue;
    // The sale counts even if no pile takes the money, but moneyTaken grows only on success: three
    // sales at 5 with one refused leave 3 and 10. A product without a price entry changes neither.
    ++salesCount;
    if (!p.moneyPile || !CallIntMethod(p.moneyPile.get(), "AddMoney", p.price)) {
      Log::Warning(Str("sale of ", product->name(), " at '", gameObject().name(), "': no money pile takes it"));
      return;
    }
    moneyTaken += p.price;
    Log::Info(Str("sale: ", product->name(), " for ", p.price, " into ", p.moneyPile->gameObject().name()));
    return;
  }
}

}  // namespace ih
