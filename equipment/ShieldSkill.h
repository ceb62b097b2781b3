#pragma once
// While it runs, the vehicle and every item on it with health of its own take no damage.
#include "engine/core/GameObject.h"
#include "equipment/VehicleItemBase.h"

namespace ih {

class ShieldSkill : public VehicleItemBase {
 public:
  Ref<GameObject> powerArea;  // shown while the shield is up

  void StateListener(JoystickSkillButtonState _state) override;

  void SetDuration(float _value) { (void)_value; }  // the skill button reads duration and cooldown
  void SetCooldown(float _value) { (void)_value; }

 private:
  void Raise(bool up);
};

}  // namespace ih
