#pragma once
// The autopilot in the tutorial: while the lesson runs it owns the controls. It drives through the gate
// that is up (rear first when the lesson asks for reverse gear), sprints with the turbo button held
// when the lesson wants turbo, waits out the banners, and taps the final button once it has grown in.
#include "app/Autopilot.h"

namespace ih {

class TutorialGoal : public AutopilotGoal {
 public:
  // Above driving and fighting (the lesson has no enemies), below the popups that pause the game.
  static constexpr int kPriority = 50;
  static constexpr float kSprintAhead = 40.f;

  int priority() const override { return kPriority; }
  bool Plan(const AutopilotView& view, AutopilotIntent& intent) override;
};

}  // namespace ih
