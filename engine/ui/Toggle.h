#pragma once
// An on/off control (a sound switch, a tab). Its graphic (the checkmark) shows only while on. Toggles
// in one ToggleGroup behave as radio buttons.
#include <vector>

#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace ih {

class Graphic;
class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
 public:
  Ref<Graphic> graphic;
  Ref<ToggleGroup> group;
  UIEvent1<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  // Raises onValueChanged when the value changes; a group may refuse turning the last one off.
  void set_isOn(bool on);
  void SetIsOnWithoutNotify(bool on);

  void OnEnable() override;
  void OnDisable() override;
  void OnPointerClick(PointerEventData& eventData) override;

 private:
  friend struct UiAccess;
  friend class ToggleGroup;
  void Set(bool on, bool notify);
  void ShowGraphic();
  bool isOn_ = true;
};

class ToggleGroup : public Behaviour {
 public:
  // Whether clicking the toggle that is on turns it off, leaving none on.
  bool allowSwitchOff = false;

  bool AnyTogglesOn() const;
  void SetAllTogglesOff(bool notify = true);

 private:
  friend class Toggle;
  void Register(Toggle& t);
  void Unregister(Toggle& t);
  void TurnedOn(Toggle& t);
  std::vector<Toggle*> toggles_;
};

}  // namespace ih
