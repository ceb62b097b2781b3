#pragma once
// A skill item that writes down the skill button's state changes.
#include <vector>

#include "equipment/VehicleItemBase.h"

namespace ih {

class RecordingSkill : public VehicleItemBase {
 public:
  std::vector<JoystickSkillButtonState> heard;
  void StateListener(JoystickSkillButtonState _state) override { heard.push_back(_state); }
};

}  // namespace ih
