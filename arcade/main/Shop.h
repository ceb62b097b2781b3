#pragma once
#include "arcade/base/ShopBase.h"
#include "engine/ui/RectTransform.h"

namespace ih {

class Shop : public ShopBase {
 public:
  // The shop's floor as a rectangle (width along x, height along z), for zones that cover it.
  Ref<RectTransform> layout;

  // Grows in over 0.3 s.
  void Animate() override;
};

}  // namespace ih
