/*
 * Draws a slot button from the data handed to it and passes taps to the customisation screen above
 * it. The button keeps no copy of the item, so a changed slot shows only after SetSlotData is
 * called again. Removing goes through the screen's detail panel when that stands on this slot, and
 * otherwise straight to the selected vehicle.
 */
#include "ui/VehicleSlotItem.h"

#include <string>

#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/VehicleItemDefinition.h"
#include "ui/CustomizeVehicle.h"
#include "ui/ItemDetailPanel.h"
#include "vehicle/Vehicle.h"

namespace ih {

IH_COMPONENT(VehicleSlotItem, Behaviour) {
  t.Field("categoryType", &VehicleSlotItem::categoryType);
  t.Field("slotType", &VehicleSlotItem::slotType);
  t.Field("addIcon", &VehicleSlotItem::addIcon);
  t.Field("removeButton", &VehicleSlotItem::removeButton);
  t.Field("selfImage", &VehicleSlotItem::selfImage);
  t.Field("selectionSprites", &VehicleSlotItem::selectionSprites);
  t.Field("itemImage", &VehicleSlotItem::itemImage);
  t.Field("countText", &VehicleSlotItem::countText);
  t.Field("disableRemoveButton", &VehicleSlotItem::disableRemoveButton);
  t.Method("OnClick", &VehicleSlotItem::OnClick);
  t.Method("OnRemoveItemClick", &VehicleSlotItem::OnRemoveItemClick);
}

// Looked up each time rather than kept: the screen is always an ancestor, a few parents up.
CustomizeVehicle* VehicleSlotItem::owner() { return GetComponentInParent<CustomizeVehicle>(true); }

void VehicleSlotItem::OnClick() {
  if (CustomizeVehicle* o = owner()) o->SelectVehicleSlot(slotType);
}

void VehicleSlotItem::SetSelectedState(bool _state) {
  size_t i = _state ? 1 : 0;
  if (selfImage && i < selectionSprites.size() && selectionSprites[i]) selfImage->sprite = selectionSprites[i];
}

void VehicleSlotItem::SetSlotData(const VehicleSlotData* _slotData) {
  VehicleItemDefinitionBase* item = _slotData ? _slotData->Item() : nullptr;
  if (addIcon) addIcon->SetActive(!item);
  if (itemImage) {
    itemImage->gameObject().SetActive(item != nullptr);
    if (item) itemImage->sprite = item->icon;
  }
  if (removeButton) removeButton->SetActive(item && !disableRemoveButton);
  if (countText) {
    // A negative count means no counter: an empty slot gives -1 and hides the text, while an owned
    // count of 0 still shows as "0".
    int count = item ? item->OwnedCount() : -1;
    countText->gameObject().SetActive(count >= 0);
    if (count >= 0) countText->set_text(std::to_string(count));
  }
}

void VehicleSlotItem::OnRemoveItemClick() {
  CustomizeVehicle* o = owner();
  if (!o) return;
  ItemDetailPanel* panel = o->itemDetailPanel.get();
  // The panel's Unequip empties the screen's current slot, so it stands in only for that slot's button.
  if (panel && panel->defRef && o->currentVehicleSlotType == slotType) {
    panel->OnUnequipClick();
    return;
  }
  // Reached when the panel is missing, holds no item or stands on another slot, so the slot is
  // named explicitly here.
  Vehicle* vehicle = o->selectedVehicle.get();
  if (!vehicle) return;
  o->ReloadSelectedVehicle();
  vehicle->AddItemToSlot(slotType, nullptr);
  // Comes last so that the refresh runs after the slot has been given its null item.
  o->Refresh();
}

}  // namespace ih
