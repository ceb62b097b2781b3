/*
 * Draws one upgrade's next level and carries out its purchase. init ties the row to its popup and
 * upgrade, then Refresh picks one of three states from the upgrade's info: nothing left, for sale
 * or free. The button handlers lead to Buy, which takes the money, raises the level and redraws
 * the popup. They all reach the upgrade through item(), which gives null once the popup or its
 * upgrader is gone.
 */
#include "arcade/main/UpgradesPopupItem.h"

#include <string>

#include "arcade/main/UpgradesPopup.h"
#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/CurrentGame.h"

namespace ih {

IH_RECORD(ObjectStateDefinition) {
  t.Field("state", &ObjectStateDefinition::state);
  t.Field("relatedObject", &ObjectStateDefinition::relatedObject);
}

IH_COMPONENT(UpgradesPopupItem, Behaviour) {
  t.Field("titleText", &UpgradesPopupItem::titleText);
  t.Field("infoTitleText", &UpgradesPopupItem::infoTitleText);
  t.Field("orangeText", &UpgradesPopupItem::orangeText);
  t.Field("greenText", &UpgradesPopupItem::greenText);
  t.Field("objectStateDefinitions", &UpgradesPopupItem::objectStateDefinitions);
  t.Field("iconImage", &UpgradesPopupItem::iconImage);
  t.Field("rewardedBuyButton", &UpgradesPopupItem::rewardedBuyButton);
  t.Field("buyButton", &UpgradesPopupItem::buyButton);
  t.Method("onGreenRewardedButtonClick", &UpgradesPopupItem::onGreenRewardedButtonClick);
  t.Method("onOrangeButtonClick", &UpgradesPopupItem::onOrangeButtonClick);
  t.Method("onFreeButtonClick", &UpgradesPopupItem::onFreeButtonClick);
}

// upgradeItem is a raw pointer and cannot tell when its target dies, so the Ref to the upgrader
// that holds it is tested first.
UpgradeItem* UpgradesPopupItem::item() const { return owner && owner->upgrader ? upgradeItem : nullptr; }

void UpgradesPopupItem::init(UpgradesPopup* _owner, UpgradeItem* _upgradeItem) {
  owner = _owner;
  upgradeItem = _upgradeItem;
  if (_upgradeItem) {
    if (iconImage) iconImage->sprite = _upgradeItem->icon;
    if (titleText) titleText->set_text(_upgradeItem->title);
  }
  Refresh();
}

void UpgradesPopupItem::Refresh() {
  UpgradeItem* upgrade = item();
  if (!upgrade) return;
  const UpgradeItemInfo* info = upgrade->info();
  if (!info) {
    changeButtonStates(ObjectStates::MAX);
    if (infoTitleText) infoTitleText->set_text("");
    return;
  }
  const int money = CurrentGame::money();
  if (info->price != 0) {
    changeButtonStates(ObjectStates::NORMAL);
    if (orangeText) orangeText->set_text(std::to_string(info->price));
    if (greenText) greenText->set_text(std::to_string(info->rewardPrice));
    // With 100 in the purse, a price of 80 and a second price of 120, this button can be pressed
    // and the other cannot.
    if (buyButton) buyButton->set_interactable(money >= info->price);
    if (rewardedBuyButton) rewardedBuyButton->set_interactable(money >= info->rewardPrice);
  } else {
    changeButtonStates(ObjectStates::FREE);
  }
  // A level's own icon replaces the one set by init; a level without one leaves the shown icon
  // alone.
  if (info->icon && iconImage) iconImage->sprite = info->icon;
  if (infoTitleText) infoTitleText->set_text(info->infoTitle);
  // The state objects bring the button back for a later level that has a second price.
  if (info->rewardPrice == -1 && rewardedBuyButton) rewardedBuyButton->gameObject().SetActive(false);
}

void UpgradesPopupItem::changeButtonStates(ObjectStates state) {
  // Hiding comes in a pass of its own because an object may be listed for several states. Listed
  // for NORMAL and then FREE, it would be shown and hidden again by a single pass for NORMAL.
  for (const ObjectStateDefinition& d : objectStateDefinitions)
    if (d.relatedObject) d.relatedObject->SetActive(false);
  for (const ObjectStateDefinition& d : objectStateDefinitions)
    if (d.relatedObject && d.state == state) d.relatedObject->SetActive(true);
}

void UpgradesPopupItem::Buy(int price, const char* how) {
  UpgradeItem* upgrade = item();
  if (!upgrade) return;
  const int level = upgrade->currentLevel() + 1;
  if (price > 0) CurrentGame::set_money(CurrentGame::money() - price);
  Log::Info(Str("Upgrade ", upgrade->storageKey, ": level ", level, how, price > 0 ? Str(" for ", price) : std::string()));
  upgrade->set_currentLevel(level);
  // The other rows depend on the purse too: with 100 and two rows at 60, buying one leaves 40, and
  // the other row's button must go dead.
  if (owner) owner->Refresh();
}

// Each buy checks again what the row showed when it was drawn: the purse may have changed since, and a
// level bought elsewhere may have moved the price on.
void UpgradesPopupItem::onOrangeButtonClick() {
  UpgradeItem* upgrade = item();
  const UpgradeItemInfo* info = upgrade ? upgrade->info() : nullptr;
  if (!info || info->price == 0) return;
  if (CurrentGame::money() < info->price) {
    // The row was drawn with an older purse, so redrawing it disables the button that can no
    // longer be paid for.
    Refresh();
    return;
  }
  Buy(info->price, "");
}

void UpgradesPopupItem::onGreenRewardedButtonClick() {
  UpgradeItem* upgrade = item();
  const UpgradeItemInfo* info = upgrade ? upgrade->info() : nullptr;
  // A negative value means there is no second price, whereas 0 passes and Buy then charges
  // nothing.
  if (!info || info->rewardPrice < 0) return;
  if (CurrentGame::money() < info->rewardPrice) {
    Refresh();
    return;
  }
  Buy(info->rewardPrice, " (second price)");
}

void UpgradesPopupItem::onFreeButtonClick() {
  UpgradeItem* upgrade = item();
  const UpgradeItemInfo* info = upgrade ? upgrade->info() : nullptr;
  // A press that arrives after the level has moved on to a priced one is dropped, so it cannot
  // give that level away.
  if (!info || info->price != 0) return;
  Buy(0, " (free)");
}

}  // namespace ih
