#pragma once

namespace ih {

// What a skill button tells the skill it fires: its active time began, or ended.
enum class JoystickSkillButtonState : int {
  None = 0,
  DurationStart = 1,
  DurationEnd = 2,
};

}  // namespace ih
