#pragma once
// Draws the progress rings: each exchange gets a copy of the ring model beside it, a little larger than
// the rings already shown, filling over the exchange's duration and gone when full or stopped.
#include "arcade/base/ProductProgressCanvasBase.h"

namespace ih {

class ProductProgressCanvas : public ProductProgressCanvasBase {
 public:
  void SetProductDefiniton(ProductDefinitionBase* definition) override;
  void StartProgress(GameObject* container, float duration) override;
  void StopProgress(GameObject* container, bool anim) override;

  Image* RingFor(const GameObject* container) const;
};

}  // namespace ih
