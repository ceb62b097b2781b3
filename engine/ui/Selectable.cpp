/*
 * Derives a control's state from its pointer flags, its interactable flag and the canvas groups
 * above it, and tints the target graphic to match. Pointer events change a flag and call Refresh,
 * which starts a transition only when the state differs from the one last shown. Update repeats
 * that check each frame and then advances the running fade.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiAccess.h"

namespace ih {

void UiAccess::Fields(TypeBuilder<Selectable>& t) {
  t.Field("interactable", &Selectable::interactable_);
  t.Field("targetGraphic", &Selectable::targetGraphic);
  t.Field("normalColor", &Selectable::normalColor);
  t.Field("highlightedColor", &Selectable::highlightedColor);
  t.Field("pressedColor", &Selectable::pressedColor);
  t.Field("disabledColor", &Selectable::disabledColor);
  t.Field("fadeDuration", &Selectable::fadeDuration);
}

IH_COMPONENT(Selectable, Behaviour) { UiAccess::Fields(t); }

void Selectable::set_interactable(bool v) {
  if (interactable_ == v) return;
  interactable_ = v;
  // Otherwise a control switched off and on again during a press would come back pressed.
  if (!v) pointerDown_ = false;
  if (isActiveAndEnabled()) Refresh(false);
}

bool Selectable::IsInteractable() const {
  return interactable_ && isActiveAndEnabled() && CanvasGroup::Evaluate(gameObject()).interactable;
}

// Disabled outranks the pointer flags. A press that slides off shows Normal, and Pressed again on
// return, because pointerDown_ stays set.
Selectable::SelectionState Selectable::currentSelectionState() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  if (pointerDown_ && pointerInside_) return SelectionState::Pressed;
  if (pointerInside_) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

void Selectable::Awake() {
  if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

// Clearing shownValid_ forces a transition even if the state equals the last one shown.
void Selectable::OnEnable() {
  shownValid_ = false;
  Refresh(true);
}

void Selectable::OnDisable() {
  pointerDown_ = pointerInside_ = false;
  fadeLeft_ = 0;
  shownValid_ = false;
  DoStateTransition(SelectionState::Normal, true);
}

void Selectable::Update() {
  // Canvas groups change without telling anyone; look each frame.
  Refresh(false);
  // With 0.025 of 0.1 seconds left the blend is 0.75; the last step sets fadeTo_ exactly.
  if (fadeLeft_ > 0.f) {
    fadeLeft_ = std::max(0.f, fadeLeft_ - Time::unscaledDeltaTime());
    if (Graphic* g = targetGraphic.get())
      g->set_tint(fadeLeft_ > 0.f ? Color::Lerp(fadeFrom_, fadeTo_, 1.f - fadeLeft_ / fadeTotal_) : fadeTo_);
  }
}

void Selectable::Refresh(bool instant) {
  SelectionState s = currentSelectionState();
  if (shownValid_ && s == shown_) return;
  shown_ = s;
  shownValid_ = true;
  DoStateTransition(s, instant);
}

void Selectable::DoStateTransition(SelectionState state, bool instant) {
  Graphic* g = targetGraphic.get();
  if (!g) return;
  Color to = normalColor;
  switch (state) {
    case SelectionState::Normal: to = normalColor; break;
    case SelectionState::Highlighted: to = highlightedColor; break;
    case SelectionState::Pressed: to = pressedColor; break;
    case SelectionState::Disabled: to = disabledColor; break;
  }
  if (instant || fadeDuration <= 0.f) {
    fadeLeft_ = 0;
    g->set_tint(to);
    return;
  }
  // Starting from the current tint lets an interrupted fade turn without a jump.
  fadeFrom_ = g->tint();
  fadeTo_ = to;
  // fadeDuration is above zero here, so Update can divide by fadeTotal_.
  fadeTotal_ = fadeLeft_ = fadeDuration;
}

void Selectable::OnPointerDown(PointerEventData& e) {
  if (e.button != PointerButton::Left || !IsInteractable()) return;
  pointerDown_ = true;
  Refresh(false);
}

// Interactability is not checked, so a release clears the press even on a disabled control.
void Selectable::OnPointerUp(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  pointerDown_ = false;
  Refresh(false);
}

void Selectable::OnPointerEnter(PointerEventData&) {
  pointerInside_ = true;
  Refresh(false);
}

void Selectable::OnPointerExit(PointerEventData&) {
  pointerInside_ = false;
  Refresh(false);
}

}  // namespace ih
