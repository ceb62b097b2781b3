/*
 * Pairs press and release through one flag, so a release is raised only after a press.
 */
#include "vehicle/PointerPressEvents.h"

#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/UIEventTraits.h"

namespace ih {

IH_COMPONENT(PointerPressEvents, Behaviour) {
  t.Field("onPointerDown", &PointerPressEvents::onPointerDown);
  t.Field("onPointerUp", &PointerPressEvents::onPointerUp);
}

void PointerPressEvents::OnPointerDown(PointerEventData& eventData) {
  (void)eventData;
  held_ = true;
  onPointerDown.Invoke();
}

void PointerPressEvents::OnPointerUp(PointerEventData& eventData) {
  (void)eventData;
  if (!held_) return;
  // Cleared before the event: a listener that disables this object then reaches OnDisable with
  // nothing held, and the release is not raised twice.
  held_ = false;
  onPointerUp.Invoke();
}

void PointerPressEvents::OnDisable() {
  if (!held_) return;
  held_ = false;
  onPointerUp.Invoke();
}

}  // namespace ih
