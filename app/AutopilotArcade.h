#pragma once
// The autopilot in the idle-arcade town: it walks the figure by the stick between the places, fetching
// products from the generators to the shelves that have room. It only reads the town to see where
// things are; every move goes through the stick, as a thumb's would.
#include <string>

#include "app/Autopilot.h"
#include "engine/core/Object.h"

namespace ih {

class ProductAllocaterBase;
class ProductContainerBase;
class ProductDefinitionBase;

class ArcadeGoal : public AutopilotGoal {
 public:
  static constexpr int kPriority = 20;
  static constexpr float kZoneReach = 0.45f;  // stand this close to a zone's middle
  // A task that makes no progress for this long is dropped, and its place left alone for a while.
  static constexpr float kStallSeconds = 12.f;

  int priority() const override { return kPriority; }
  bool Plan(const AutopilotView& view, AutopilotIntent& intent) override;
  void Reset() override;

 private:
  enum class Task { None, Fetch, Stock };
  bool StillWanted(ProductContainerBase& stack) const;
  bool Choose(ProductContainerBase& stack);
  // A shelf that takes `product` and has room for more than is on the way.
  ProductAllocaterBase* ShelfFor(const ProductDefinitionBase* product, Vector3 from) const;

  Task task_ = Task::None;
  Ref<ProductAllocaterBase> place_;
  Vector3 spot_;
  std::string label_;
  float since_ = 0.f, lastProgress_ = 0.f;
  int lastCount_ = -1;
  float clock_ = 0.f;
};

}  // namespace ih
