#pragma once
// The autopilot between levels: on the main menu it picks the highest unlocked level and presses Play;
// on a level's result panel it presses the way back to the menu once the panel lets it. So an autoplay
// run goes on from level to level.
#include "app/Autopilot.h"

namespace ih {

class MenuGoal : public AutopilotGoal {
 public:
  // Above driving: a finished level's car may still be about.
  static constexpr int kPriority = 60;
  // A thumb lets a freshly loaded menu settle before it taps.
  static constexpr float kSettleSeconds = 0.5f;

  int priority() const override { return kPriority; }
  bool Plan(const AutopilotView& view, AutopilotIntent& intent) override;
  void Reset() override { seenAt_ = -1.f; }

 private:
  bool PlanMainMenu(AutopilotIntent& intent);
  bool PlanResultPanel(AutopilotIntent& intent);
  float seenAt_ = -1.f;  // autopilot clock when this scene was first planned for
};

}  // namespace ih
