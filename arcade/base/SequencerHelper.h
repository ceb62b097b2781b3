#pragma once
// The one service that flies items into carried stacks. It is made on first use and survives scene
// loads, so a stack carried from one scene into the next keeps landing. One move per item: a new move
// either replaces a running one or is ignored.
#include <functional>
#include <vector>

#include "arcade/base/ProductItem.h"
#include "arcade/base/StackingConfig.h"
#include "engine/core/Component.h"

namespace ih {

class ProductContainerSequencerBase;

class SequencerHelper : public Behaviour {
 public:
  static SequencerHelper& Instance();
  static bool Exists() { return static_cast<bool>(instance_); }

  // Loaded from "StackingConfig" on first use and kept; the code defaults when it is missing.
  StackingConfig& Stacking();

  // Moves `item` within its parent from where it is to `finalLocalPos` over the config's AnimDuration,
  // hopping by ElevationChange × MaxElevation when `useElevation`, and holding `finalRotation` all the
  // way when `fixRotation`. `callback` runs once the item is there. An item already moving keeps its
  // move unless `overrideCurrent`, which restarts it from where the item is now. An item destroyed on
  // the way just stops: its callback never runs. `seq` is not used.
  void MoveObjectTo(ProductContainerSequencerBase* seq, ProductItem* item, Vector3 finalLocalPos,
                    const Quaternion& finalRotation, bool fixRotation, bool useElevation,
                    std::function<void()> callback, bool overrideCurrent);
  bool IsMoving(const ProductItem* item) const;
  int movingCount() const { return static_cast<int>(moves_.size()); }

  void Update() override;

 private:
  struct Move {
    Ref<ProductItem> item;
    Vector3 from, to;
    Quaternion rotation;
    bool fixRotation = false, useElevation = false;
    std::function<void()> callback;
    float elapsed = 0;
  };
  void Apply(const Move& m, float t);

  static inline Ref<SequencerHelper> instance_;
  Ref<StackingConfig> stacking_;
  StackingConfig defaults_;
  bool stackingLoaded_ = false;
  std::vector<Move> moves_;
  std::vector<std::function<void()>> finished_;  // kept between frames so landing allocates nothing
};

}  // namespace ih
