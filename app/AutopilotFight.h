#pragma once
// The autopilot's fighting: circle the nearest enemy inside the guns' reach, hold the fire button when the
// car carries weapons that need it, and put the car between the headquarters and whoever goes for it.
// Like every goal it only reads the world to see where things are; the hands do the touching.
#include <cstdint>
#include <memory>
#include <vector>

#include "app/Autopilot.h"
#include "enemies/EnemyBase.h"
#include "enemies/HQ.h"
#include "vehicle/Vehicle.h"

namespace ih {

class Level;

// Keeps the score for the run log: the level's enemies that die (an enemy leaves the level's list only
// when it dies), and which of the two that can lose the level went down.
class KillTally {
 public:
  // Compares the level's living enemies with the last look; logs each death.
  void Observe(const Level* level);
  void Reset();
  int kills() const { return kills_; }

 private:
  std::vector<uint64_t> alive_, seen_;  // instance ids, sorted
  const Level* level_ = nullptr;
  int kills_ = 0;
  Ref<Vehicle> car_;
  bool watchingCar_ = false;
  Ref<HQ> hq_;
};

// Keeps the car moving round the nearest chasing enemy; with none left, rams the enemy cars that no gun
// takes. An auto-aiming gun reaches 18 at its starting level and sees nothing within 6; soldiers jump onto
// a car that slows down next to them, so the car never parks: it aims at a point a little ahead of it on a
// circle round the enemy.
class FightGoal : public AutopilotGoal {
 public:
  // Below the pick-ups near the car (they give way to an enemy close by), above the waypoints.
  static constexpr int kPriority = 25;
  static constexpr float kOrbitRadius = 11.f;
  static constexpr float kOrbitLead = 65.f;   // degrees ahead on the circle: a gentle curve keeps the speed up
  static constexpr float kPullOutWithin = 7.f;  // just past the aiming guns' near limit (6)
  static constexpr float kFireRange = 30.f;   // holds the fire button from this close
  static constexpr float kPassOffset = 5.f;   // forward-only guns: how wide of the enemy a run passes
  static constexpr float kGroundMargin = 8.f;
  static constexpr float kSwitchMargin = 5.f;  // how much nearer another enemy must be to be taken instead
  // A volley gun slows down while it is held and recovers when let go: a short rest in every few seconds.
  static constexpr float kVolleyHold = 3.f, kVolleyRest = 1.f;
  static constexpr float kWeaveReach = 12.f, kWeaveTurn = 5.f;  // runs along the edge: half length, turn
  static constexpr float kRamLead = 0.3f;  // seconds of the rammed car's motion to aim ahead by

  explicit FightGoal(std::shared_ptr<KillTally> tally = nullptr);
  int priority() const override { return kPriority; }
  bool Plan(const AutopilotView& view, AutopilotIntent& intent) override;
  void Reset() override;

  // The enemy chosen at the last plan, or null.
  EnemyBase* target() const { return target_.get(); }
  // Whether the last plan wanted the fire button held.
  bool firing() const { return firing_; }

 protected:
  // Drives round (or, with a forward-only gun, past) `enemy`; when the car is still far off, first towards
  // `approach`, a point near the enemy.
  void Engage(const AutopilotView& view, EnemyBase& enemy, const Vector3* approach, AutopilotIntent& intent);
  std::shared_ptr<KillTally> tally_;

 private:
  // What the car carries, looked at again when the car changes and now and then (loadouts change in a level).
  void LookAtLoadout(const AutopilotView& view);
  // The arena's edges, looked for once per level.
  void LookAtGround();
  Vector3 KeepOnGround(Vector3 point) const;

  Ref<EnemyBase> target_;
  float side_ = 1.f;  // +1: round the enemy clockwise seen from above
  bool firing_ = false;
  const Vehicle* loadoutOf_ = nullptr;
  float loadoutAt_ = -1e9f;
  bool fireButtonItems_ = false, forwardOnly_ = false, volleyGun_ = false;
  const Level* groundOf_ = nullptr;
  bool bounded_ = false;
  Vector3 groundMin_, groundMax_;
};

// Above the fight: when enemies go for the headquarters, its walls or its turrets, the car takes the one
// nearest to it, coming in from the headquarters' side.
class DefendHQGoal : public FightGoal {
 public:
  static constexpr int kPriority = 40;
  static constexpr float kThreatDistance = 40.f;  // attackers farther from the headquarters are left to the fight

  using FightGoal::FightGoal;
  int priority() const override { return kPriority; }
  bool Plan(const AutopilotView& view, AutopilotIntent& intent) override;
};

// The fighting goals, sharing one kill tally.
void AddFightGoals(AutopilotPlanner& planner);

}  // namespace ih
