#pragma once
// A straight row: item i slides to offset + arrangeOffset × i.
#include "arcade/base/ProductContainerSequencerBase.h"
#include "engine/math/Vector.h"

namespace ih {

class SimpleProductContainerSequencer : public ProductContainerSequencerBase {
 public:
  int capactiy = 5;
  Vector3 offset;         // local position of item 0
  Vector3 arrangeOffset;  // step from one item to the next
  float tweenDuration = 0.3f;

  int GetCapacity() override { return capactiy; }
  void SetCapacity(int value) override { capactiy = value; }
  void Reorder() override;
};

}  // namespace ih
