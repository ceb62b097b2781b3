#pragma once
// A place in a shop (a shelf, a machine, a counter) that hands products to and takes products from
// whoever stands at it.
#include <vector>

#include "arcade/base/ProductDefinitionBase.h"
#include "engine/core/Component.h"

namespace ih {

class ProductAllocaterBase : public Behaviour {
 public:
  std::vector<Ref<ProductDefinitionBase>> definitions;  // the products this place handles
};

}  // namespace ih
