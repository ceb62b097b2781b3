#pragma once
// A vehicle's loadout: which item sits in which slot. Saved as compact JSON under
// "<vehicle object name>_VehicleData"; only the slot numbers and item names are written, the resolved
// item records are found again from the body's catalogue record on every load.
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "game/VehicleSlotType.h"

namespace ih {

class VehicleBodyDefinition;
class VehicleItemDefinitionBase;

class VehicleSlotData {
 public:
  VehicleSlotType slotType = VehicleSlotType::None;
  std::string itemName;  // asset name of the item record

  VehicleSlotData() = default;
  VehicleSlotData(VehicleSlotType _slotType, VehicleItemDefinitionBase* _item);

  // The resolved item; null until resolved, and for names the body no longer lists.
  VehicleItemDefinitionBase* Item() const;
  // Stores the item and takes its name.
  void set_Item(VehicleItemDefinitionBase* item);
  // Finds the named item among what the body accepts in this slot. An item no longer listed stays
  // unresolved (and builds nothing), but keeps its name so the next save writes it back unchanged.
  void SetItemFromVehicle(const VehicleBodyDefinition* _bodyDefinition);

 private:
  Ref<VehicleItemDefinitionBase> mItem;  // never saved
};

struct VehicleData {
  std::vector<VehicleSlotData> slots;  // at most one entry per slot type in practice

  // Whether a slot other than `_excludeSlotType` holds exactly `_item`.
  bool HasItem(VehicleSlotType _excludeSlotType, const VehicleItemDefinitionBase* _item) const;
  // The entry of `_slotType`, or null. Should a saved loadout hold two, the first counts: it is the one
  // the car builds.
  const VehicleSlotData* Find(VehicleSlotType _slotType) const;
  // What that entry holds: null without an entry or while its item is not resolved.
  VehicleItemDefinitionBase* ItemIn(VehicleSlotType _slotType) const;
};

}  // namespace ih
