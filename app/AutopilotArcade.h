#pragma once
// The autopilot in the idle-arcade town: it walks the figure by the stick to what the town wants done
// next (collect money lying in a pile, pay a build site's pad, buy an upgrade on the board, stock a shelf
// from a generator), stands there until it is done, and taps the upgrade popup's buy buttons. It only
// reads the town to see where things are; every move goes through the stick and every buy through a tap,
// as a thumb's would.
#include <string>
#include <vector>

#include "app/Autopilot.h"
#include "engine/core/Object.h"

namespace ih {

class Component;
class ProductAllocaterBase;
class ProductContainerBase;
class ProductDefinitionBase;

class ArcadeGoal : public AutopilotGoal {
 public:
  static constexpr int kPriority = 20;
  static constexpr float kZoneReach = 0.45f;  // stand this close to a zone's middle
  static constexpr int kWorthCollecting = 30;  // a pile with less is left to grow
  // A task that makes no progress for this long is dropped, and its place left alone for a while.
  static constexpr float kStallSeconds = 10.f;
  static constexpr float kShunSeconds = 30.f;

  int priority() const override { return kPriority; }
  bool Plan(const AutopilotView& view, AutopilotIntent& intent) override;
  void Reset() override;

 private:
  enum class Task { None, Collect, Pay, Upgrade, Fetch, Stock };
  bool StillWanted(ProductContainerBase& stack);
  bool Choose(ProductContainerBase& stack);
  bool ChooseCollect(Vector3 from);
  bool ChoosePay(ProductContainerBase& stack, Vector3 from);
  bool ChooseUpgrade(Vector3 from);
  bool ChooseStock(ProductContainerBase& stack, Vector3 from);
  bool ChooseFetch(ProductContainerBase& stack, Vector3 from, const ProductDefinitionBase* only);
  // A buy button of the open upgrade popup that the purse pays for, when the popup is there.
  bool PlanUpgradeTap(AutopilotIntent& intent);
  // A shelf that takes `product` and has room.
  ProductAllocaterBase* ShelfFor(const ProductDefinitionBase* product, Vector3 from) const;
  // A shown, payable pad that still wants `product`, if any.
  Component* PadWanting(const ProductDefinitionBase* product) const;
  bool Shunned(const Object* o) const;
  void Start(Task task, Object* what, Vector3 spot, std::string label);
  int Progress(ProductContainerBase& stack) const;

  Task task_ = Task::None;
  Ref<Object> what_;  // the place, pad, pile or board being served
  Vector3 spot_;
  std::string label_;
  float clock_ = 0.f, lastProgress_ = 0.f;
  int lastMark_ = 0;
  float tapAt_ = -1.f;
  struct Shun {
    Ref<Object> what;
    float until;
  };
  std::vector<Shun> shunned_;
};

}  // namespace ih
