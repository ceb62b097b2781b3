/*
 * Keeps an on/off state, shows it through a graphic's alpha and lets a group hold its toggles to
 * one choice. A toggle is in its group's list only between OnEnable and OnDisable. A click goes
 * through Set, which may be refused by the group, then switches the others off and raises the
 * event.
 */
#include "engine/ui/Toggle.h"

#include <algorithm>

#include "engine/ui/Graphic.h"
#include "engine/ui/UIEventTraits.h"
#include "engine/ui/UiAccess.h"

namespace ih {

void UiAccess::Fields(TypeBuilder<Toggle>& t) {
  t.Field("isOn", &Toggle::isOn_);
  t.Field("graphic", &Toggle::graphic);
  t.Field("group", &Toggle::group);
  t.Field("onValueChanged", &Toggle::onValueChanged);
}

IH_COMPONENT(Toggle, Selectable) { UiAccess::Fields(t); }
IH_COMPONENT(ToggleGroup, Behaviour) { t.Field("allowSwitchOff", &ToggleGroup::allowSwitchOff); }

void Toggle::OnEnable() {
  Selectable::OnEnable();
  if (ToggleGroup* g = group.get()) g->Register(*this);
  ShowGraphic();
}

void Toggle::OnDisable() {
  if (ToggleGroup* g = group.get()) g->Unregister(*this);
  Selectable::OnDisable();
}

void Toggle::set_isOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::Set(bool on, bool notify) {
  ToggleGroup* g = group.get();
  if (!on && g && !g->allowSwitchOff && isOn_ && isActiveAndEnabled()) return;  // the group keeps one on
  if (on == isOn_) return;
  isOn_ = on;
  ShowGraphic();
  // A disabled toggle is not in the group's list; if it is on, Register settles the matter when it
  // is enabled. The others hear "off" before this toggle's listeners hear "on".
  if (on && g && isActiveAndEnabled()) g->TurnedOn(*this);
  if (notify) onValueChanged.Invoke(on);
}

void Toggle::ShowGraphic() {
  if (Graphic* g = graphic.get()) {
    Color t = g->tint();
    // Only alpha changes, so the graphic keeps its colour while hidden.
    t.a = isOn_ ? 1.f : 0.f;
    g->set_tint(t);
  }
}

void Toggle::OnPointerClick(PointerEventData& e) {
  if (e.button != PointerButton::Left || !IsInteractable()) return;
  set_isOn(!isOn_);
}

void ToggleGroup::Register(Toggle& t) {
  if (std::find(toggles_.begin(), toggles_.end(), &t) == toggles_.end()) toggles_.push_back(&t);
  // A group starts with at most one on.
  if (t.isOn_) TurnedOn(t);
}

void ToggleGroup::Unregister(Toggle& t) { std::erase(toggles_, &t); }

void ToggleGroup::TurnedOn(Toggle& on) {
  // Copied: turning one off notifies, and listeners may change the group.
  std::vector<Toggle*> others = toggles_;
  for (Toggle* t : others)
    if (t != &on && t->isOn_) {
      // Written directly because Set would refuse to turn off an active toggle when allowSwitchOff
      // is false.
      t->isOn_ = false;
      t->ShowGraphic();
      t->onValueChanged.Invoke(false);
    }
}

bool ToggleGroup::AnyTogglesOn() const {
  return std::any_of(toggles_.begin(), toggles_.end(), [](const Toggle* t) { return t->isOn(); });
}

// Bypasses Set, so it clears the group even when allowSwitchOff is false. Toggles that are
// disabled are not in the list and keep their state.
void ToggleGroup::SetAllTogglesOff(bool notify) {
  std::vector<Toggle*> all = toggles_;
  for (Toggle* t : all)
    if (t->isOn_) {
      t->isOn_ = false;
      t->ShowGraphic();
      if (notify) t->onValueChanged.Invoke(false);
    }
}

}  // namespace ih
