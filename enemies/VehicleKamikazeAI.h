#pragma once
// The ramming enemy-car driver: attack phases against its target alternate with roaming phases to the
// level's random points. It steers along a navigation proxy, holds its heading through the goal so it
// rams whatever is there, and backs up for a second when it has hardly moved for a second.
#include "enemies/VehicleAIBase.h"
#include "engine/math/Vector.h"

namespace ih {

class VehicleKamikazeAI : public VehicleAIBase {
 public:
  static constexpr float kAgentRadius = 3.f;
  static constexpr float kStuckSpeedSum = 30.f;  // summed over a second of physics steps
  static constexpr float kAgentLead = 1.1f;      // the proxy runs just ahead of the car
  static constexpr float kArrivedDistance = 0.5f;
  // The fuse beeps while it attacks, from once a second far off to seven times a second at the goal.
  static constexpr float kFuseSecondsPerUnit = 0.025f;
  static constexpr float kFuseFastest = 0.14f, kFuseSlowest = 1.f;

  float startingDistance = 10.f;  // flat distance from the goal beyond which it chases again
  float stoppingDistance = 5.f;   // its steering point lies this far from the goal
  float durationForRandomPoints = 0.f;  // seconds of each roaming phase; set by the template
  float durationForAttack = 0.f;        // seconds of each attack phase; set by the template

  Routine StartCR() override;
  void FixedUpdate() override;
  void SelfDestroy() override;

  void GenerateRefNavAgent();
  void destroyRefNavAgent();

  bool attacking() const { return isAttacking; }
  Vector3 roamingGoal() const { return randomPoint; }
  float summedSpeed() const { return totalSpeed; }

 private:
  bool isAttacking = false;
  float attackTimer = 0.f;
  Vector3 randomPoint;
  float totalSpeed = 0.f;
  float fuseTimer_ = 0.f;
  void TickFuse(float distance, Vector3 at);
};

}  // namespace ih
