#pragma once
// Turns a vehicle's loadout into scene objects: each slot's item is generated at the slot's attach
// point and configured by its properties, wheels are fitted on every wheel, and skills are wired to the
// on-screen skill buttons.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "game/VehicleSlotType.h"

namespace ih {

struct SlotContainer {
  VehicleSlotType slotType = VehicleSlotType::None;
  Ref<Transform> attachPoint;  // where the item goes; the wheel slot may leave it empty
};

class VehicleSlots : public Behaviour {
 public:
  std::vector<SlotContainer> slotContainers;  // in build order

  // Rebuilds every slot's item from the vehicle's loadout.
  void Refresh();
};

}  // namespace ih
