#pragma once
// The small label over a container: the product's icon and how full it is ("3/8", or "7" and "FULL").
#include "engine/core/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace ih {

class ProductDefinitionBase;

class ProductCapacityCanvasBase : public Behaviour {
 public:
  Ref<Image> productImage;
  Ref<Text> capacityText;
  bool hideMaxCap = false;  // show the count alone, and "FULL" in red once full

  virtual void SetProductDefiniton(ProductDefinitionBase* definition);
  // `capacity` -1 is unlimited: never full, and shown without a maximum.
  virtual void SetText(int products, int capacity);
};

}  // namespace ih
