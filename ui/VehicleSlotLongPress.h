#pragma once
// A long press on a slot button of the customisation screen: held for `holdSeconds` it chooses the slot
// and opens the slot's popup (VehicleItemSelectorCanvas) over the screen. A cue fills over the button
// while it is held; a shorter press stays a plain tap, which the button handles as before. Sits beside
// the VehicleSlotItem on the slot button's object.
#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"

namespace ih {

class Image;

class VehicleSlotLongPress : public Behaviour,
                             public IPointerDownHandler,
                             public IPointerUpHandler,
                             public IPointerExitHandler {
 public:
  float holdSeconds = 0.5f;  // real seconds, so a paused game does not stop it
  // Quick taps show no cue: it starts filling only after this part of the hold.
  float cueDelaySeconds = 0.1f;
  Ref<Image> fillImage;  // optional: filled from 0 to 1 while held, hidden otherwise

  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;
  void OnPointerExit(PointerEventData& eventData) override;
  void Update() override;
  void OnDisable() override;

  bool held() const { return held_; }

 private:
  void Cancel();
  void SetCue(float fill);
  void Open();

  bool held_ = false;
  float heldFor_ = 0.f;
  int pointerId_ = -1;
};

}  // namespace ih
