#pragma once
// The autopilot in the shop: back in the main menu with gold to spend, it opens the customisation screen
// and buys what helps it most, one purchase after another: what lasts first (a better gun, the gun's
// levels, side guns, the body's levels, a bullbar, the other items' levels), keeping its gold when one of
// the first few is nearly affordable, and skill units only from what is left. Every step goes through the
// tabs, slot buttons, list entries and counter buttons a thumb would press; then it goes back to the level
// selector, where the menu goal presses Play.
#include <string>

#include "app/Autopilot.h"
#include "game/VehicleSlotType.h"
#include "vehicle/VehicleData.h"

namespace ih {

class VehicleBodyDefinition;
class VehicleItemDefinitionBase;

// One purchase (or a free change) the autopilot wants.
struct ShopWish {
  enum class Action { None, Buy, Upgrade, Equip };
  Action action = Action::None;
  VehicleSlotType slot = VehicleSlotType::None;
  VehicleItemDefinitionBase* item = nullptr;
  int price = 0;
  std::string why;  // for the log: "upgrade Machine gun to level 3"
};

// What to do next with `money` for `body` with the saved `loadout` (entries resolved), reading the
// item records and the store; Action::None when nothing worth having is affordable, or when the gold
// is better kept for something better that is nearly affordable.
ShopWish ChooseShopWish(const VehicleBodyDefinition& body, const VehicleData& loadout, int money);

class ShopGoal : public AutopilotGoal {
 public:
  // Above the menu goal, which would press Play.
  static constexpr int kPriority = 65;
  static constexpr float kSettleSeconds = 0.5f;
  // Time for a tap to show: panels slide, lists are built.
  static constexpr float kAfterTapSeconds = 0.4f;
  // A visit that gets nowhere gives up, so the run goes on.
  static constexpr float kGiveUpSeconds = 40.f;
  static constexpr int kMaxPurchases = 12;

  int priority() const override { return kPriority; }
  bool Plan(const AutopilotView& view, AutopilotIntent& intent) override;
  void Reset() override;
  int purchases() const { return purchases_; }

 private:
  enum class Stage { Arrive, Shop, Leave, Done };
  bool PlanShop(const AutopilotView& view, AutopilotIntent& intent);
  bool Tap(const AutopilotView& view, AutopilotIntent& intent, class Component* c, std::string label);

  Stage stage_ = Stage::Arrive;
  float seenAt_ = -1.f;
  float waitUntil_ = 0.f;
  int purchases_ = 0;
  int moneyBefore_ = -1;
  std::string lastWish_;
};

}  // namespace ih
