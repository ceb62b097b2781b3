#pragma once
// A shelf of fixed slots: each newly pulled item goes to the nearest free slot (the earlier one on a
// tie) and hops onto it. The capacity is the number of slots.
#include <vector>

#include "arcade/base/ProductContainerSequencerBase.h"
#include "engine/core/Transform.h"

namespace ih {

class ShelfSequencer : public ProductContainerSequencerBase {
 public:
  std::vector<Ref<Transform>> nodes;  // the slots; a slot holds an item as its child
  float jumpHeight = 0;               // 0 slides instead of hopping
  float tweenDuration = 0.3f;

  int GetCapacity() override { return static_cast<int>(nodes.size()); }
  void Reorder() override;

 private:
  std::vector<Transform*> free_;  // kept between reorders
};

}  // namespace ih
