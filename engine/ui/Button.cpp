/*
 * Registers onClick as a field and turns accepted pointer clicks into the shared hook, then the
 * listeners.
 */
#include "engine/ui/Button.h"

#include "engine/ui/UIEventTraits.h"

namespace ih {

IH_COMPONENT(Button, Selectable) { t.Field("onClick", &Button::onClick); }

void Button::OnPointerClick(PointerEventData& e) {
  if (e.button != PointerButton::Left || !IsInteractable()) return;
  if (onAnyClick) onAnyClick();
  onClick.Invoke();
}

}  // namespace ih
