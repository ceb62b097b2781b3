#pragma once
#include "arcade/base/ProductContainerBase.h"

namespace ih {

class ProductContainer : public ProductContainerBase {
 public:
  // The items shrink away over 0.3 s instead of vanishing; the list empties at once.
  void DestroyAllProducts() override;
};

}  // namespace ih
