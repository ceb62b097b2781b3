#pragma once
// Autopilot goals for what a level hands out: drive over pick-ups lying near the car when no enemy is
// close, fetch a repair kit when the car is hurt, and take a card when the level-up offer is up.
#include <vector>

#include "app/Autopilot.h"

namespace ih {

class Collectable;

// Taps a card of the level-up offer, which pauses the game until one is taken. A unit of a consumable
// skill is saved for later levels, so it goes first; otherwise the first card.
class UpgradeCardGoal : public AutopilotGoal {
 public:
  static constexpr int kPriority = 90;  // the game is paused behind it: only the consent popup goes first
  int priority() const override { return kPriority; }
  bool Plan(const AutopilotView& view, AutopilotIntent& intent) override;
};

// Drives to the nearest pick-up on the ground: one right by the car always (a short swerve), others in
// reach only while no enemy is close, and a repair kit wherever it is once the car is badly hurt.
class PickupGoal : public AutopilotGoal {
 public:
  static constexpr int kPriority = 30;
  static constexpr float kGrabRadius = 10.f;
  static constexpr float kSearchRadius = 30.f;
  static constexpr float kEnemyNear = 14.f;       // a chasing enemy this close: fight first
  static constexpr float kRepairBelow = 0.6f;     // fraction of full energy
  static constexpr float kGiveUpSeconds = 6.f;    // one that cannot be reached is left alone

  int priority() const override { return kPriority; }
  bool Plan(const AutopilotView& view, AutopilotIntent& intent) override;
  void Reset() override;

 private:
  bool Ignored(const Collectable* c) const;
  Ref<Collectable> chasing_;
  float chasingSince_ = 0.f;
  std::vector<Ref<Collectable>> ignored_;
};

}  // namespace ih
