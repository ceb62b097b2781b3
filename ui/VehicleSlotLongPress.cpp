#include "ui/VehicleSlotLongPress.h"

#include "engine/core/World.h"
#include "engine/device/Haptics.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "ui/CustomizeVehicle.h"
#include "ui/VehicleItemSelectorCanvas.h"
#include "ui/VehicleSlotItem.h"

namespace ih {

IH_COMPONENT(VehicleSlotLongPress, Behaviour) {
  t.Field("holdSeconds", &VehicleSlotLongPress::holdSeconds);
  t.Field("cueDelaySeconds", &VehicleSlotLongPress::cueDelaySeconds);
  t.Field("fillImage", &VehicleSlotLongPress::fillImage);
}

void VehicleSlotLongPress::OnPointerDown(PointerEventData& eventData) {
  if (held_) return;  // a second finger on the same button
  const Button* button = GetComponent<Button>();
  if (button && !button->IsInteractable()) return;
  held_ = true;
  heldFor_ = 0.f;
  pointerId_ = eventData.pointerId;
  SetCue(0.f);
}

void VehicleSlotLongPress::OnPointerUp(PointerEventData& eventData) {
  if (eventData.pointerId == pointerId_) Cancel();
}

void VehicleSlotLongPress::OnPointerExit(PointerEventData& eventData) {
  // Sliding off the button gives the press up, as it does the button's click.
  if (eventData.pointerId == pointerId_) Cancel();
}

void VehicleSlotLongPress::OnDisable() { Cancel(); }

void VehicleSlotLongPress::Cancel() {
  held_ = false;
  pointerId_ = -1;
  SetCue(-1.f);
}

void VehicleSlotLongPress::SetCue(float fill) {
  if (!fillImage) return;
  const bool shown = fill > 0.f;
  if (fillImage->gameObject().activeSelf() != shown) fillImage->gameObject().SetActive(shown);
  if (shown) fillImage->fillAmount = fill > 1.f ? 1.f : fill;
}

void VehicleSlotLongPress::Update() {
  if (!held_) return;
  heldFor_ += Time::unscaledDeltaTime();
  if (heldFor_ < holdSeconds) {
    const float span = holdSeconds - cueDelaySeconds;
    SetCue(span > 0.f ? (heldFor_ - cueDelaySeconds) / span : 1.f);
    return;
  }
  Cancel();
  Open();
}

void VehicleSlotLongPress::Open() {
  VehicleSlotItem* slot = GetComponent<VehicleSlotItem>();
  CustomizeVehicle* screen = GetComponentInParent<CustomizeVehicle>(true);
  if (!slot || !screen) return;
  // A button shrinking away with its tab is not one the player meant.
  if (slot->categoryType != screen->currentCategoryType) return;
  Haptics::LightTap();
  const VehicleSlotType slotType = slot->slotType;
  Ref<CustomizeVehicle> opener(screen);
  VehicleItemSelectorCanvas* popup = VehicleItemSelectorCanvas::show(screen, slotType, [opener] {
    if (!opener) return;
    // Built again from the saved loadout: the slot buttons, the list with its greyed entries, and the
    // counter, which then shows what the slot holds now.
    opener->prevDefList = nullptr;
    opener->Refresh();
  });
  // The screen behind follows, so that it shows this slot when the popup has gone; a popup already open
  // for another slot keeps the screen on that one. Without a popup the press was a tap after all.
  if (!popup || popup->slotType == slotType) screen->SelectVehicleSlot(slotType);
}

}  // namespace ih
