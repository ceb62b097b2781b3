/*
 * Shows one catalogue item and carries out the shop actions on it. Refresh replaces any show still
 * running with a new ShowCR, which slides the old item out, calls Redraw and slides the panel in.
 * Redraw alone decides which buttons appear, and it leaves defRef and upgradePrice behind for the
 * click handlers. Those handlers change money, the item's saved state or the loadout and, except
 * for unequip, end in another Redraw. The vehicle and slot they act on are read from the
 * CustomizeVehicle screen at the time of the call.
 */
#include "ui/ItemDetailPanel.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/math/Mathf.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"
#include "game/CurrentGame.h"
#include "game/VehicleItemDefinition.h"
#include "ui/CustomizeVehicle.h"
#include "ui/VehicleItemProperty.h"
#include "vehicle/Vehicle.h"
#include "vehicle/VehicleSlots.h"

namespace ih {

IH_COMPONENT(ItemDetailPanel, Behaviour) {
  t.Field("titleText", &ItemDetailPanel::titleText);
  t.Field("levelText", &ItemDetailPanel::levelText);
  t.Field("levelMaxText", &ItemDetailPanel::levelMaxText);
  t.Field("infoText", &ItemDetailPanel::infoText);
  t.Field("itemIcon", &ItemDetailPanel::itemIcon);
  t.Field("propertiesRoot", &ItemDetailPanel::propertiesRoot);
  t.Field("propertyTemplate", &ItemDetailPanel::propertyTemplate);
  t.Field("propertySpacing", &ItemDetailPanel::propertySpacing);
  t.Field("unequipButton", &ItemDetailPanel::unequipButton);
  t.Field("equipButton", &ItemDetailPanel::equipButton);
  t.Field("upgradeButton", &ItemDetailPanel::upgradeButton);
  t.Field("buyButton", &ItemDetailPanel::buyButton);
  t.Field("willUnlockedAt", &ItemDetailPanel::willUnlockedAt);
  t.Field("buyText", &ItemDetailPanel::buyText);
  t.Field("buyPriceText", &ItemDetailPanel::buyPriceText);
  t.Field("upgradePriceText", &ItemDetailPanel::upgradePriceText);
  t.Method("OnBuyClick", &ItemDetailPanel::OnBuyClick);
  t.Method("OnEquipClick", &ItemDetailPanel::OnEquipClick);
  t.Method("OnUnequipClick", &ItemDetailPanel::OnUnequipClick);
  t.Method("OnUpgradeClick", &ItemDetailPanel::OnUpgradeClick);
}

namespace {

// A button can be shown yet not pressable, which is how an item or upgrade the player cannot
// afford still displays its price.
void Show(const Ref<Button>& b, bool shown, bool interactable = true) {
  if (!b) return;
  b->gameObject().SetActive(shown);
  b->set_interactable(interactable);
}

bool IsBody(const VehicleItemDefinitionBase* d) { return dynamic_cast<const VehicleBodyDefinition*>(d) != nullptr; }

}  // namespace

// Looked up each time rather than kept: the screen is always an ancestor, a few parents up.
CustomizeVehicle* ItemDetailPanel::owner() { return GetComponentInParent<CustomizeVehicle>(true); }

float ItemDetailPanel::homeX() {
  if (homeX_ == 0.f)
    if (auto* rt = dynamic_cast<RectTransform*>(&transform())) homeX_ = rt->anchoredPosition().x;
  return homeX_;
}

Tween ItemDetailPanel::Slide(float x, float seconds) {
  auto* rt = dynamic_cast<RectTransform*>(&transform());
  if (!rt) return {};
  // The previous slide is killed first so that two tweens never pull the panel towards different
  // places. The new one is returned so that ShowCR can wait for it.
  slide_.Kill();
  slide_ = Tweens::AnchoredMove(rt, {x, rt->anchoredPosition().y}, seconds).SetUpdate(true);
  return slide_;
}

void ItemDetailPanel::Refresh(VehicleItemDefinitionBase* _defRef, bool _force) {
  if (!_force && _defRef == defRef.get()) return;
  StopCoroutine(showRoutine_);
  showRoutine_ = StartCoroutine(ShowCR(_defRef));
}

void ItemDetailPanel::Refresh(bool _force) {
  if (defRef) Refresh(defRef.get(), _force);
}

void ItemDetailPanel::SetVisible(bool _state) {
  isVisible = _state;
  if (!_state) StopCoroutine(showRoutine_);
  homeX();  // read before the first slide moves it
  Slide(_state ? homeX() : kHiddenX, kSlideSeconds);
}

// The item is passed as a Ref by value because the routine suspends during the slide out and needs
// its own hold on it afterwards. Redraw runs between the two slides, so the contents change while
// the panel is off screen; replacing a visible item takes 0.2 + 0.3 = 0.5 s.
Routine ItemDetailPanel::ShowCR(Ref<VehicleItemDefinitionBase> _defRef) {
  homeX();
  if (isVisible) co_await Slide(kHiddenX, kSlideOutSeconds);
  Redraw(_defRef.get(), false);
  co_await Slide(homeX(), kSlideSeconds);
  isVisible = true;
}

// With `_keepProperties` the existing rows stay, which suits a redraw of the same item; a
// different item needs false, or it would show the old item's rows. A null item only clears defRef
// and leaves the drawn contents as they were.
void ItemDetailPanel::Redraw(VehicleItemDefinitionBase* _defRef, bool _keepProperties) {
  defRef = _defRef;
  VehicleItemDefinitionBase* def = _defRef;
  if (!def) return;
  CustomizeVehicle* screen = owner();
  Vehicle* vehicle = screen ? screen->selectedVehicle.get() : nullptr;
  const VehicleSlotType slot = screen ? screen->currentVehicleSlotType : VehicleSlotType::None;

  // Rows read the current value through the item; an item never built since the start would read its
  // level-0 values whatever its saved level.
  def->BindProperties();

  if (titleText) titleText->set_text(def->title);
  if (itemIcon) itemIcon->sprite = def->icon;
  if (infoText) infoText->set_text(def->info);
  if (!_keepProperties) {
    rows_.clear();
    if (propertiesRoot)
      rows_ = VehicleItemProperty::MakeRows(*def, *propertiesRoot, propertyTemplate.get(), propertySpacing);
  }

  // Everything optional is hidden first, so the branches below only have to show what the item's
  // state allows and nothing lingers from the previous item.
  if (willUnlockedAt) willUnlockedAt->SetActive(false);
  Show(unequipButton, false);
  Show(equipButton, false);
  Show(upgradeButton, false);
  Show(buyButton, false);
  // The saved count starts at 0 but the display starts at 1: a count of 2 with an upgradeCount of
  // 5 reads 3 and "/ 5".
  if (levelText) levelText->set_text(std::to_string(def->OwendUpgradeCount() + 1));
  if (levelMaxText) {
    levelMaxText->gameObject().SetActive(def->upgradeCount > 0);
    levelMaxText->set_text("/ " + std::to_string(def->upgradeCount));
  }

  const int money = CurrentGame::money();
  // Stays true for an unlocked item that is not owned. A locked item clears it, and an owned one
  // keeps it only if it is consumable, so more units can be bought.
  bool buy = true;
  if (def->IsLocked()) {
    if (willUnlockedAt) {
      willUnlockedAt->SetActive(true);
      if (Text* notice = willUnlockedAt->GetComponentInChildren<Text>(true))
        notice->set_text(kLockedNotice + std::to_string(def->unlockAtLevel + 1));
    }
    buy = false;
  } else if (def->Owned()) {
    const bool body = IsBody(def);
    // Must come before the loadout tests below: an earlier redraw may have left this item on the
    // body as a preview, and it would then pass for equipped. `vehicle` was fetched before this
    // call and is used after it, so the reload has to keep the same Vehicle object.
    if (screen) screen->ReloadSelectedVehicle();
    if (vehicle && vehicle->vehicleData.ItemIn(slot) == def) {
      const VehicleSlotsDefinition* slotDef = screen ? screen->SlotDefinition(slot) : nullptr;
      // A mounted item can be taken off only if it is not a body and its slot has no default item.
      // A slot without a definition counts as having no default.
      Show(unequipButton, !body && (!slotDef || !slotDef->defaultItem));
    } else {
      // An item is mounted in one slot at a time: one held in another slot is not offered here.
      Show(equipButton, !body && !(vehicle && vehicle->vehicleData.HasItem(slot, def)));
    }
    if (def->CanUpgrade()) {
      // Kept in the member so that OnUpgradeClick charges exactly the price shown on the button.
      upgradePrice = def->UpgradePrice();
      if (upgradePriceText) upgradePriceText->set_text(std::to_string(upgradePrice));
      Show(upgradeButton, true, money >= upgradePrice);
    }
    buy = def->consumable;
  }
  if (buy) {
    if (buyText) buyText->set_text(def->Owned() ? kBuyMoreText : kBuyText);
    if (buyPriceText) buyPriceText->set_text(std::to_string(def->price));
    Show(buyButton, true, money >= def->price);
  }

  // The preview: the item in the screen's slot, not saved; the next screen refresh drops it.
  if (vehicle) {
    // Runs after the equip tests, which must see the saved loadout, and also for locked or unowned
    // items, so they can be seen on the body before purchase.
    vehicle->ShowItemSlot(slot, def);
    if (vehicle->slots) vehicle->slots->Refresh();
  }
}

void ItemDetailPanel::OnBuyClick() {
  VehicleItemDefinitionBase* def = defRef.get();
  if (!def) return;
  // The button is only pressable when the money covers the price, but money may have gone elsewhere
  // since the panel was drawn; a purchase that cannot be paid for changes nothing.
  if (CurrentGame::money() < def->price) {
    Redraw(def, true);
    return;
  }
  CurrentGame::set_money(CurrentGame::money() - def->price);
  // Another unit of an owned consumable only raises its count and leaves the loadout alone. A
  // first purchase falls through to set ownership, gives a consumable its first unit, and is
  // equipped at once.
  if (def->Owned() && def->consumable) {
    def->set_OwnedCount(Mathf::SaturatingAdd(def->OwnedCount(), 1));
    Log::Info(Str("shop: bought one more ", def->name(), " for ", def->price, ", ", def->OwnedCount(), " now"));
    if (CustomizeVehicle* screen = owner()) {
      screen->CheckAndReinit(def);
      screen->Refresh();
    }
    // Has to follow the screen's refresh, which drops the preview: this puts it back and rechecks
    // the buttons against the reduced money.
    Redraw(def, true);
    return;
  }
  def->set_Owned(true);
  if (def->consumable) def->set_OwnedCount(1);
  Log::Info(Str("shop: bought ", def->name(), " for ", def->price));
  OnEquipClick();
}

void ItemDetailPanel::OnEquipClick() {
  VehicleItemDefinitionBase* def = defRef.get();
  CustomizeVehicle* screen = owner();
  if (!def || !screen) return;
  if (Vehicle* vehicle = screen->selectedVehicle.get()) vehicle->AddItemToSlot(screen->currentVehicleSlotType, def);
  screen->Refresh();
  // Redrawn after the loadout has changed, so the item is now found in the slot and the equip
  // button gives way to unequip where that is allowed.
  Redraw(def, false);
}

void ItemDetailPanel::OnUnequipClick() {
  CustomizeVehicle* screen = owner();
  // Cleared so that choosing the same item again is not taken by Refresh as already shown.
  defRef = nullptr;
  if (!screen) return;
  if (Vehicle* vehicle = screen->selectedVehicle.get()) vehicle->AddItemToSlot(screen->currentVehicleSlotType, nullptr);
  SetVisible(false);
  screen->DeselectAllSelectorItems();
  screen->Refresh();
}

void ItemDetailPanel::OnUpgradeClick() {
  VehicleItemDefinitionBase* def = defRef.get();
  if (!def) return;
  // Money or the item's level may have changed since the last redraw, so both conditions are
  // tested again; on failure the panel is only brought up to date.
  if (!def->CanUpgrade() || CurrentGame::money() < upgradePrice) {
    Redraw(def, true);
    return;
  }
  CurrentGame::set_money(CurrentGame::money() - upgradePrice);
  def->set_OwendUpgradeCount(def->OwendUpgradeCount() + 1);
  Log::Info(Str("shop: upgraded ", def->name(), " to level ", def->OwendUpgradeCount() + 1, " for ", upgradePrice));
  // The effect plays on the existing rows, so the redraw below keeps them; it also works out the
  // price of the next upgrade.
  for (const Ref<VehicleItemProperty>& row : rows_)
    if (row) row->UpgradeEffect();
  if (CustomizeVehicle* screen = owner()) screen->CheckAndReinit(def);
  Redraw(def, true);
}

}  // namespace ih
