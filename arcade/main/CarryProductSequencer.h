#pragma once
// A carried stack: items rise one on another from `offset`, each flying in with a small hop through the
// shared SequencerHelper. Items already settled are not moved again, so one taken from the middle leaves
// its gap until the stack is rebuilt.
#include "arcade/base/ProductContainerSequencerBase.h"
#include "engine/math/Vector.h"

namespace ih {

class CarryProductSequencer : public ProductContainerSequencerBase {
 public:
  int capactiy = 5;
  float tweenDuration = 0.3f;  // kept for data; the stack's timing is the StackingConfig's
  Vector3 offset;              // local position of the bottom item

  int GetCapacity() override { return capactiy; }
  void SetCapacity(int value) override { capactiy = value; }
  void Reorder() override;
};

}  // namespace ih
