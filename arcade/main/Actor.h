#pragma once
// A shop figure: walks on the ground (its targets are taken at height 0) and holds its carrying pose,
// animation layer 1, while its stack holds anything.
#include "arcade/base/ActorBase.h"
#include "arcade/base/ProductContainerSequencerBase.h"

namespace ih {

class Actor : public ActorBase, public IStacker {
 public:
  Routine WalkCR(Vector3 target, std::string walkTrigger, std::string idleTrigger) override;
  void SetStackState(ProductContainerBase* container) override;
};

}  // namespace ih
