#pragma once
// The customisation screen's background: a drag on it turns the body on its stand, and a finger held on
// it keeps the body from turning by itself. Drags count from the first pixel, so a drag of 100 pixels
// turns the body by exactly 30 degrees.
#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"

namespace ih {

class CustomizeVehicle;

class VehicleTurnArea : public Behaviour,
                        public IPointerDownHandler,
                        public IPointerUpHandler,
                        public IInitializePotentialDragHandler,
                        public IDragHandler {
 public:
  Ref<CustomizeVehicle> customizeVehicle;  // unset: the one above it

  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;
  void OnInitializePotentialDrag(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnDisable() override;

 private:
  CustomizeVehicle* target();
};

}  // namespace ih
