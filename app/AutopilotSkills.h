#pragma once
// Autopilot goal for the skill buttons: a ready skill is tapped when enemies are close enough for it to
// matter, as a player would save a strike or a shield for a crowd rather than fire it into nothing.
#include "app/Autopilot.h"

namespace ih {

class JoystickSkillButton;

class SkillGoal : public AutopilotGoal {
 public:
  // Above driving, fighting and pick-ups (a tap takes two frames), below the popups that pause the game.
  static constexpr int kPriority = 70;
  static constexpr float kEnemyNear = 22.f;  // flat distance from the car
  static constexpr int kEnemiesWanted = 2;   // or one enemy car, which hurts on its own

  int priority() const override { return kPriority; }
  bool Plan(const AutopilotView& view, AutopilotIntent& intent) override;
  void Reset() override;
  int uses() const { return uses_; }

 private:
  Ref<JoystickSkillButton> pressing_;  // the button under the thumb, until the click lands
  int uses_ = 0;
};

}  // namespace ih
