#pragma once
// Sends out a combat drone over the vehicle. The drone lives and dies by itself, so several can be out.
#include "equipment/VehicleItemBase.h"

namespace ih {

class Drone;

class DroneSkill : public VehicleItemBase {
 public:
  static constexpr float kLaunchHeight = 3.f;  // above the vehicle

  Ref<Drone> droneTemplate;

  void StateListener(JoystickSkillButtonState _state) override;

  void SetDuration(float _value) { (void)_value; }  // the skill button reads duration and cooldown
  void SetCooldown(float _value) { (void)_value; }
};

}  // namespace ih
