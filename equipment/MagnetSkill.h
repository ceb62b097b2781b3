#pragma once
// Pulls in every collectable within its range of the player's vehicle at once.
#include "equipment/VehicleItemBase.h"

namespace ih {

class MagnetSkill : public VehicleItemBase {
 public:
  void StateListener(JoystickSkillButtonState _state) override;

  void SetRange(float _value) { range = _value; }
  void SetRangeTemp(float _addPercent) { range = range * (1.f + _addPercent / 100.f); }
  void SetCooldown(float _value) { (void)_value; }

  float currentRange() const { return range; }

 private:
  friend struct MagnetSkillAccess;
  float range = 0.f;
};

}  // namespace ih
