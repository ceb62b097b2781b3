/*
 * A skill that holds only the damage for its mines; a change counts for the mines laid after it.
 */
#pragma once
// Drops an armed land mine under the vehicle.
#include "equipment/VehicleItemBase.h"

namespace ih {

class LandMine;

class PlaceMineSkill : public VehicleItemBase {
 public:
  Ref<LandMine> landMineTemplate;

  void StateListener(JoystickSkillButtonState _state) override;

  void SetDamage(float _value) { damage = _value; }
  // Raises build on each other: 20 raised by 10 percent twice is 24.2.
  void SetDamageTemp(float _addPercent) { damage = damage * (1.f + _addPercent / 100.f); }
  void SetCooldown(float _value) { (void)_value; }

  float currentDamage() const { return damage; }

 private:
  friend struct PlaceMineSkillAccess;
  float damage = 0.f;
};

}  // namespace ih
