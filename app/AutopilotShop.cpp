#include "app/AutopilotShop.h"

#include <algorithm>
#include <vector>

#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "game/CurrentGame.h"
#include "game/VehicleItemDefinition.h"
#include "ui/CategoryItem.h"
#include "ui/CustomizeVehicle.h"
#include "ui/ItemDetailPanel.h"
#include "ui/ItemSelectorItem.h"
#include "ui/LevelSelector.h"
#include "ui/MainMenu.h"
#include "ui/TopBarMenu.h"
#include "ui/VehicleSlotItem.h"
#include "vehicle/Vehicle.h"

namespace ih {

namespace {

// ---- what to buy -------------------------------------------------------------------------------------

bool CanBuy(const VehicleItemDefinitionBase* item) { return item && !item->IsLocked() && !item->Owned(); }

// A purchase that matters more is waited for while it costs at most this many times the gold in hand.
constexpr float kSaveReach = 1.6f;

struct Candidate {
  ShopWish wish;
  bool saveFor;  // worth waiting for when it cannot be paid yet
};

void AddBuy(std::vector<Candidate>& out, VehicleSlotType slot, VehicleItemDefinitionBase* item, const char* why,
            bool saveFor) {
  if (!item) return;
  out.push_back({{ShopWish::Action::Buy, slot, item, item->price, Str(why, " ", item->title)}, saveFor});
}

void AddUpgrade(std::vector<Candidate>& out, VehicleSlotType slot, VehicleItemDefinitionBase* item, bool saveFor) {
  if (!item || item->IsLocked() || !item->CanUpgrade()) return;
  out.push_back({{ShopWish::Action::Upgrade, slot, item, item->UpgradePrice(),
                  Str("upgrade ", item->title, " to level ", item->OwendUpgradeCount() + 2)},
                 saveFor});
}

// The first item of a slot's list that can be bought now, in catalogue order.
VehicleItemDefinitionBase* FirstToBuy(const VehicleSlotsDefinition* slot) {
  if (!slot) return nullptr;
  for (const Ref<VehicleItemDefinitionBase>& i : slot->items)
    if (CanBuy(i.get())) return i.get();
  return nullptr;
}

}  // namespace

ShopWish ChooseShopWish(const VehicleBodyDefinition& body, const VehicleData& loadout, int money) {
  std::vector<Candidate> list;

  // The gun. The catalogue prices a gun by what it does, so a dearer one is a better one: an owned
  // better one is mounted first (free), then the best one that can be paid for is bought, or the gold is
  // kept for the next better one; only then levels for the mounted one.
  const VehicleSlotsDefinition* top = body.FindSlot(VehicleSlotType::Top);
  VehicleItemDefinitionBase* gun = loadout.ItemIn(VehicleSlotType::Top);
  const int have = gun ? gun->price : 0;
  VehicleItemDefinitionBase* betterOwned = nullptr;
  VehicleItemDefinitionBase* bestAffordable = nullptr;
  VehicleItemDefinitionBase* nextBetter = nullptr;
  if (top)
    for (const Ref<VehicleItemDefinitionBase>& i : top->items) {
      VehicleItemDefinitionBase* g = i.get();
      if (!g || g == gun || g->IsLocked() || g->price <= have) continue;
      if (g->Owned()) {
        if (!betterOwned || g->price > betterOwned->price) betterOwned = g;
      } else if (g->price <= money) {
        if (!bestAffordable || g->price > bestAffordable->price) bestAffordable = g;
      } else if (!nextBetter || g->price < nextBetter->price) {
        nextBetter = g;
      }
    }
  if (betterOwned)
    list.push_back({{ShopWish::Action::Equip, VehicleSlotType::Top, betterOwned, 0, Str("mount ", betterOwned->title)},
                    false});
  AddBuy(list, VehicleSlotType::Top, bestAffordable ? bestAffordable : nextBetter, "a better gun:", true);
  AddUpgrade(list, VehicleSlotType::Top, gun, true);
  // A second gun on the side mounts, the body's levels, a bullbar to ram with.
  if (!loadout.ItemIn(VehicleSlotType::Sides))
    AddBuy(list, VehicleSlotType::Sides, FirstToBuy(body.FindSlot(VehicleSlotType::Sides)), "side guns:", true);
  AddUpgrade(list, VehicleSlotType::None, const_cast<VehicleBodyDefinition*>(&body), true);
  if (!loadout.ItemIn(VehicleSlotType::Bullbar))
    AddBuy(list, VehicleSlotType::Bullbar, FirstToBuy(body.FindSlot(VehicleSlotType::Bullbar)), "a bullbar:", false);
  for (VehicleSlotType s : {VehicleSlotType::Sides, VehicleSlotType::Bullbar, VehicleSlotType::Boost,
                            VehicleSlotType::Wheel})
    AddUpgrade(list, s, loadout.ItemIn(s), false);

  // What lasts comes first. Skill units are used up, one a level: bought only from gold to spare, which
  // leaves the price of the next lasting purchase in hand.
  int nextLasting = -1;
  for (const Candidate& c : list) {
    if (c.wish.price <= money) return c.wish;
    // Something that matters more is nearly affordable: keep the gold for it.
    if (c.saveFor && static_cast<float>(c.wish.price) <= static_cast<float>(money) * kSaveReach) return {};
    if (nextLasting < 0 || c.wish.price < nextLasting) nextLasting = c.wish.price;
  }
  const int spare = money - std::max(nextLasting, 0);
  for (VehicleSlotType s : {VehicleSlotType::Skill1, VehicleSlotType::Skill2}) {
    VehicleItemDefinitionBase* skill = loadout.ItemIn(s);
    if (skill && !skill->IsLocked() && skill->consumable && skill->OwnedCount() < 1 && skill->price <= spare)
      return {ShopWish::Action::Buy, s, skill, skill->price, Str("a unit of ", skill->title)};
  }
  if (!loadout.ItemIn(VehicleSlotType::Skill2))
    if (VehicleItemDefinitionBase* skill = FirstToBuy(body.FindSlot(VehicleSlotType::Skill2)); skill && skill->price <= spare)
      return {ShopWish::Action::Buy, VehicleSlotType::Skill2, skill, skill->price, Str("a second skill: ", skill->title)};
  return {};
}

// ---- through the screen ------------------------------------------------------------------------------

namespace {

RectTransform* RectOf(Component* c) { return c ? dynamic_cast<RectTransform*>(&c->transform()) : nullptr; }

bool Settled(Component* c) {
  RectTransform* rt = RectOf(c);
  return rt && !Tweens::IsTweening(rt);
}

float Alpha(Component* c) {
  const CanvasGroup* g = c ? c->GetComponent<CanvasGroup>() : nullptr;
  return g ? g->alpha : 1.f;
}

VehicleData SavedLoadout(const Vehicle& car) {
  VehicleData data;
  if (car.definition) car.ReadSavedVehicleData(data);
  return data;
}

}  // namespace

void ShopGoal::Reset() {
  stage_ = Stage::Arrive;
  seenAt_ = -1.f;
  waitUntil_ = 0.f;
  purchases_ = 0;
  moneyBefore_ = -1;
  lastWish_.clear();
}

bool ShopGoal::Tap(const AutopilotView& view, AutopilotIntent& intent, Component* c, std::string label) {
  RectTransform* rt = RectOf(c);
  if (!AutopilotPressable(rt)) return false;
  intent.kind = AutopilotIntent::Kind::Tap;
  intent.button = rt;
  intent.label = std::move(label);
  // The press now and the lift on the next frame; then a moment for what the tap set going.
  waitUntil_ = view.clock + kAfterTapSeconds;
  return true;
}

bool ShopGoal::Plan(const AutopilotView& view, AutopilotIntent& intent) {
  if (stage_ == Stage::Done) return false;
  MainMenu* menu = MainMenu::Instance.get();
  CustomizeVehicle* shop = menu ? menu->customizeVehicle.get() : nullptr;
  LevelSelector* selector = menu ? menu->levelSelector.get() : nullptr;
  if (!shop || !selector) return false;
  if (seenAt_ < 0.f) seenAt_ = view.clock;
  // Holding the controls while waiting keeps the menu goal from pressing Play meanwhile.
  if (view.clock - seenAt_ < kSettleSeconds) return true;
  if (view.clock - seenAt_ > kGiveUpSeconds && stage_ != Stage::Leave) {
    Log::Warning("autopilot: the shop visit got nowhere; back to the levels");
    stage_ = Stage::Leave;
  }
  // Meanwhile no intent: the hands lift the finger just pressed, which is the click.
  if (view.clock < waitUntil_) return true;

  switch (stage_) {
    case Stage::Arrive: {
      Vehicle* car = shop->selectedVehicle.get();
      if (!car || !car->definition) return false;
      if (ChooseShopWish(*car->definition, SavedLoadout(*car), CurrentGame::money()).action == ShopWish::Action::None) {
        stage_ = Stage::Done;
        return false;
      }
      if (Alpha(selector) < 0.99f) return true;
      moneyBefore_ = CurrentGame::money();
      if (Tap(view, intent, ButtonCalling(selector->gameObject(), "OnEquipmentClick"), "shop: open")) stage_ = Stage::Shop;
      return true;
    }
    case Stage::Shop:
      return PlanShop(view, intent);
    case Stage::Leave: {
      if (Alpha(shop) < 0.99f && Alpha(selector) >= 0.99f) {
        stage_ = Stage::Done;
        Log::Info(Str("autopilot: shopping done: ", purchases_, " purchase(s), ", moneyBefore_ - CurrentGame::money(),
                      " spent, ", CurrentGame::money(), " left"));
        return false;
      }
      TopBarMenu* bar = TopBarMenu::Instance.get();
      if (bar && bar->backButton && Tap(view, intent, &bar->backButton->transform(), "shop: back")) return true;
      return true;
    }
    case Stage::Done: break;
  }
  return false;
}

bool ShopGoal::PlanShop(const AutopilotView& view, AutopilotIntent& intent) {
  MainMenu* menu = MainMenu::Instance.get();
  CustomizeVehicle* shop = menu->customizeVehicle.get();
  ItemDetailPanel* panel = shop->itemDetailPanel.get();
  // Not while the panel fades in, a list is built or the counter slides.
  if (Alpha(shop) < 0.99f || shop->listBuilding() || !panel) return true;
  Vehicle* car = shop->selectedVehicle.get();
  if (!car || !car->definition) {
    stage_ = Stage::Leave;
    return true;
  }
  ShopWish wish = ChooseShopWish(*car->definition, SavedLoadout(*car), CurrentGame::money());
  if (wish.action == ShopWish::Action::None || purchases_ >= kMaxPurchases) {
    stage_ = Stage::Leave;
    return true;
  }
  if (wish.why != lastWish_) Log::Info(Str("autopilot: shop wants ", wish.why, " (", wish.price, ")"));
  lastWish_ = wish.why;

  // The tab of the slot (bodies are under Cars), then the slot button, then the entry.
  const bool body = wish.slot == VehicleSlotType::None;
  CustomVehicleCategoryType category = CustomVehicleCategoryType::Cars;
  VehicleSlotItem* slotButton = nullptr;
  if (!body) {
    for (const Ref<VehicleSlotItem>& s : shop->slotItems)
      if (s && s->slotType == wish.slot) slotButton = s.get();
    if (!slotButton) {
      Log::Warning(Str("autopilot: the shop has no button for the slot of ", wish.item->title));
      stage_ = Stage::Leave;
      return true;
    }
    category = slotButton->categoryType;
  }
  if (shop->currentCategoryType != category) {
    size_t i = static_cast<size_t>(category);
    if (i < shop->categoryItems.size()) Tap(view, intent, shop->categoryItems[i].get(), "shop: tab");
    return true;
  }
  if (!body && shop->currentVehicleSlotType != wish.slot) {
    if (Settled(slotButton)) Tap(view, intent, slotButton, "shop: slot");
    return true;
  }
  if (panel->defRef.get() != wish.item) {
    for (const Ref<ItemSelectorItem>& e : shop->selectorItems())
      if (e && e->definition.get() == wish.item && Settled(e.get())) {
        Tap(view, intent, e.get(), Str("shop: ", wish.item->title));
        break;
      }
    return true;
  }
  if (!panel->isVisible || !Settled(panel)) return true;

  Button* button = nullptr;
  switch (wish.action) {
    case ShopWish::Action::Buy: button = panel->buyButton.get(); break;
    case ShopWish::Action::Upgrade: button = panel->upgradeButton.get(); break;
    case ShopWish::Action::Equip: button = panel->equipButton.get(); break;
    case ShopWish::Action::None: break;
  }
  if (!button || !button->IsInteractable()) {
    Log::Warning(Str("autopilot: the counter offers no way to ", wish.why, "; leaving the shop"));
    stage_ = Stage::Leave;
    return true;
  }
  if (Tap(view, intent, button, Str("shop: ", wish.why))) ++purchases_;
  return true;
}

}  // namespace ih
