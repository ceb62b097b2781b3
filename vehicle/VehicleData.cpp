/*
 * Turns a saved loadout back into item records and answers lookups on it. An entry built from an
 * item carries both the record and its name, while a freshly loaded one has only its name until
 * SetItemFromVehicle finds the record in a body definition. ItemIn and HasItem work on resolved
 * records, so an entry that has not been through that step looks empty to them.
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
  const VehicleSlotsDefinition* slot = _bodyDefinition ? _bodyDefinition->FindSlot(slotType) : nullptr;
  if (!slot) return;
  for (const Ref<VehicleItemDefinitionBase>& item : slot->items) {
    if (item && item->name() == itemName) {
      mItem = item;
      itemName = item->name();
      return;
    }
  }
}

const VehicleSlotData* VehicleData::Find(VehicleSlotType _slotType) const {
  for (const VehicleSlotData& s : slots)
    if (s.slotType == _slotType) return &s;
  return nullptr;
}

VehicleItemDefinitionBase* VehicleData::ItemIn(VehicleSlotType _slotType) const {
  const VehicleSlotData* entry = Find(_slotType);
  return entry ? entry->Item() : nullptr;
}

// Compares record identity, not names. With one item in both Skill1 and Skill2, excluding Skill1
// still gives true through Skill2.
bool VehicleData::HasItem(VehicleSlotType _excludeSlotType, const VehicleItemDefinitionBase* _item) const {
  if (!_item) return false;
  for (const VehicleSlotData& s : slots)
    if (s.slotType != _excludeSlotType && s.Item() == _item) return true;
  return false;
}

}  // namespace ih
