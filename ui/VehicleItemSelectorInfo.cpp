/*
 * Fills the card for the item picked in the selector and turns its button presses into calls on
 * the owning canvas. Init stores the item, writes its texts and property rows, and ends in
 * Refresh, which decides the buttons, the equipped mark and the notice from what the canvas
 * reports. The canvas must set owner before Init, or both fitting buttons stay hidden. A press
 * goes to Equip, then redraws card and icons, and closes the popup only if the slot changed.
 */
#include "ui/VehicleItemSelectorInfo.h"

#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/VehicleItemDefinition.h"
#include "ui/ItemDetailPanel.h"
#include "ui/VehicleItemProperty.h"
#include "ui/VehicleItemSelectorCanvas.h"

namespace ih {

IH_COMPONENT(VehicleItemSelectorInfo, Behaviour) {
  t.Field("titleText", &VehicleItemSelectorInfo::titleText);
  t.Field("infoText", &VehicleItemSelectorInfo::infoText);
  t.Field("icon", &VehicleItemSelectorInfo::icon);
  t.Field("levelText", &VehicleItemSelectorInfo::levelText);
  t.Field("unequipButton", &VehicleItemSelectorInfo::unequipButton);
  t.Field("equipButton", &VehicleItemSelectorInfo::equipButton);
  t.Field("upgradeButton", &VehicleItemSelectorInfo::upgradeButton);
  t.Field("propertiesArea", &VehicleItemSelectorInfo::propertiesArea);
  t.Field("propertyTemplate", &VehicleItemSelectorInfo::propertyTemplate);
  t.Field("propertySpacing", &VehicleItemSelectorInfo::propertySpacing);
  t.Field("notice", &VehicleItemSelectorInfo::notice);
  t.Field("equippedMark", &VehicleItemSelectorInfo::equippedMark);
  t.Method("OnEquipClick", &VehicleItemSelectorInfo::OnEquipClick);
  t.Method("OnUnequipClick", &VehicleItemSelectorInfo::OnUnequipClick);
  t.Method("OnUpgradeClick", &VehicleItemSelectorInfo::OnUpgradeClick);
}

namespace {

void Show(const Ref<Button>& b, bool shown) {
  if (b) b->gameObject().SetActive(shown);
}

}  // namespace

void VehicleItemSelectorInfo::Init(VehicleItemDefinitionBase* _defRef) {
  // Stored even when null, so that the click handlers and Refresh see that there is no item; the
  // texts and rows keep their old content.
  defRef = _defRef;
  if (!_defRef) return;
  // Rows read the current value through the item, which must know its own saved level.
  _defRef->BindProperties();
  if (titleText) titleText->set_text(_defRef->title);
  if (infoText) infoText->set_text(_defRef->info);
  if (icon) icon->sprite = _defRef->icon;
  // Levels are counted from 1: an item with no upgrades reads LEVEL 1, one with two reads LEVEL 3.
  if (levelText) levelText->set_text("LEVEL " + std::to_string(_defRef->OwendUpgradeCount() + 1));
  // The references are dropped before MakeRows destroys the old row objects, and the list stays
  // empty if there is no area to fill.
  rows_.clear();
  if (propertiesArea)
    rows_ = VehicleItemProperty::MakeRows(*_defRef, *propertiesArea, propertyTemplate.get(), propertySpacing);
  Refresh();
}

void VehicleItemSelectorInfo::Refresh() {
  // Cleared up front because several paths below return or break without a text, and the reason
  // given for the previous item would remain.
  ShowNotice({});
  VehicleItemSelectorCanvas* o = owner.get();
  VehicleItemDefinitionBase* def = defRef.get();
  const bool inSlot = o && def && o->SavedItem() == def;
  if (equippedMark) equippedMark->SetActive(inSlot);
  if (!o || !def) {
    Show(equipButton, false);
    Show(unequipButton, false);
    return;
  }
  // Handled before the availability check, which answers whether an item can go in, not whether it
  // is already there. If the slot may not be emptied, neither button is shown.
  if (inSlot) {
    Show(equipButton, false);
    Show(unequipButton, o->CanEmptySlot());
    return;
  }
  Show(unequipButton, false);
  using A = VehicleItemSelectorCanvas::Availability;
  const A why = o->AvailabilityOf(def);
  Show(equipButton, why == A::Available);
  switch (why) {
    // An unlisted item gets no explanation, only a hidden Equip button.
    case A::Available:
    case A::NotListed: break;
    case A::BodyNotOwned: ShowNotice(kBodyNotOwnedText); break;
    // The level is stored one lower than it is shown: an unlockAtLevel of 4 is announced as 5.
    case A::Locked: ShowNotice(ItemDetailPanel::kLockedNotice + std::to_string(def->unlockAtLevel + 1)); break;
    case A::NotOwned: ShowNotice(kNotOwnedText); break;
    case A::InOtherSlot: ShowNotice(kInOtherSlotText); break;
  }
}

void VehicleItemSelectorInfo::ShowNotice(const std::string& _text) {
  if (!notice) return;
  notice->SetActive(!_text.empty());
  if (Text* t = notice->GetComponentInChildren<Text>(true)) t->set_text(_text);
}

std::string VehicleItemSelectorInfo::NoticeText() const {
  // A hidden notice counts as empty, whatever its text object still holds.
  if (!notice || !notice->activeSelf()) return {};
  const Text* t = notice->GetComponentInChildren<Text>(true);
  return t ? t->text() : std::string();
}

void VehicleItemSelectorInfo::OnEquipClick() {
  VehicleItemSelectorCanvas* o = owner.get();
  // Once closing, the choice is made: a second press must not change it or close again.
  if (!o || o->closing() || !defRef) return;
  const bool fitted = o->Equip(defRef.get());
  // Redrawn after a refusal too, since the refusal means that what the card offered no longer
  // holds.
  Refresh();
  o->RefreshItems();
  // Closing comes last because without an inner panel it destroys the popup and calls the opener
  // at once.
  if (fitted) o->hideClass();
}

void VehicleItemSelectorInfo::OnUnequipClick() {
  VehicleItemSelectorCanvas* o = owner.get();
  // No item is needed here: the slot is emptied, whatever the card shows.
  if (!o || o->closing()) return;
  const bool emptied = o->Equip(nullptr);
  Refresh();
  o->RefreshItems();
  if (emptied) o->hideClass();
}

}  // namespace ih
