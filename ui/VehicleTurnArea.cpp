/*
 * Forwards presses and drags on the background to the customisation screen, which does the
 * turning.
 */
#include "ui/VehicleTurnArea.h"

#include "engine/reflect/TypeRegistry.h"
#include "ui/CustomizeVehicle.h"

namespace ih {

IH_COMPONENT(VehicleTurnArea, Behaviour) { t.Field("customizeVehicle", &VehicleTurnArea::customizeVehicle); }

// Searched for on first use and then kept, so later events skip the walk up the parents.
CustomizeVehicle* VehicleTurnArea::target() {
  if (!customizeVehicle) customizeVehicle = GetComponentInParent<CustomizeVehicle>(true);
  return customizeVehicle.get();
}

void VehicleTurnArea::OnPointerDown(PointerEventData&) {
  if (CustomizeVehicle* c = target()) c->OnPointerHold(true);
}

void VehicleTurnArea::OnPointerUp(PointerEventData&) {
  if (CustomizeVehicle* c = target()) c->OnPointerHold(false);
}

void VehicleTurnArea::OnInitializePotentialDrag(PointerEventData& eventData) { eventData.useDragThreshold = false; }

void VehicleTurnArea::OnDrag(PointerEventData& eventData) {
  if (CustomizeVehicle* c = target()) c->OnPointerDrag(eventData);
}

// A press cut short by the disable may get no pointer up, so the hold ends here.
void VehicleTurnArea::OnDisable() {
  if (customizeVehicle) customizeVehicle->OnPointerHold(false);
}

}  // namespace ih
