#pragma once
// The town's till: each item a consumer place uses up is a sale, paid at the product's price into its
// money pile (any pile with a by-name "AddMoney"), where the player collects it.
#include <string>
#include <vector>

#include "arcade/base/ProductAllocaterBase.h"
#include "engine/core/Component.h"

namespace ih {

struct ProductPrice {
  Ref<ProductDefinitionBase> product;
  int price = 1;
  Ref<Behaviour> moneyPile;
};

class SalesCounter : public Behaviour {
 public:
  Ref<ProductAllocaterBase> allocater;  // the consumer place; the one on this object when unset
  std::vector<ProductPrice> prices;
  int salesCount = 0;
  int moneyTaken = 0;

  void Start() override;
  void OnDestroy() override;
  void Sale(ProductDefinitionBase* product);

 private:
  int listener_ = 0;
};

}  // namespace ih
