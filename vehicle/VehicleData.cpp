/*
 * Keeps a loadout's slots and resolves their items. Only the slot type and the item name are
 * registered as fields, so a freshly loaded entry has a name but no item until SetItemFromVehicle
 * matches that name against a body's lists. set_Item goes the other way and derives the name from
 * the item.
 */
#include "vehicle/VehicleData.h"

#include "engine/reflect/TypeRegistry.h"
#include "game/VehicleItemDefinition.h"

namespace ih {

// The field order is the saved text's key order.
IH_RECORD(VehicleSlotData) {
  t.Field("slotType", &VehicleSlotData::slotType);
  t.Field("itemName", &VehicleSlotData::itemName);
}

IH_RECORD(VehicleData) { t.Field("slots", &VehicleData::slots); }

VehicleSlotData::VehicleSlotData(VehicleSlotType _slotType, VehicleItemDefinitionBase* _item) : slotType(_slotType) {
  set_Item(_item);
}

VehicleItemDefinitionBase* VehicleSlotData::Item() const { return mItem.get(); }

void VehicleSlotData::set_Item(VehicleItemDefinitionBase* item) {
  mItem = item;
  itemName = item ? item->name() : std::string();
}

void VehicleSlotData::SetItemFromVehicle(const VehicleBodyDefinition* _bodyDefinition) {
  if (!_bodyDefinition) return;
  for (const VehicleSlotsDefinition& slot : _bodyDefinition->slots) {
    if (slot.slotType != slotType) continue;
    for (const Ref<VehicleItemDefinitionBase>& item : slot.items) {
      if (item && item->name() == itemName) {
        mItem = item;
        itemName = item->name();
        return;
      }
    }
    return;  // only the first definition of the slot counts
  }
}

bool VehicleData::HasItem(VehicleSlotType _excludeSlotType, const VehicleItemDefinitionBase* _item) const {
  // Without this check a null item would match every other slot that is empty or still unresolved.
  if (!_item) return false;
  for (const VehicleSlotData& s : slots)
    if (s.slotType != _excludeSlotType && s.Item() == _item) return true;
  return false;
}

}  // namespace ih
