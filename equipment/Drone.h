#pragma once
// A combat drone: it follows the player's vehicle at a fixed height, drifting within a loose leash,
// turns its gun towards the nearest chasing or looking enemy and shoots it, and explodes when its time
// is up. It freezes while the player's vehicle is gone.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/routine/Routine.h"

namespace ih {

class Bullet;

class Drone : public Behaviour {
 public:
  static constexpr float kHeight = 3.f;           // of the follow point
  static constexpr float kFollowSpeed = 10.f;     // units per second
  static constexpr float kPropDegreesPerSecond = 300.f;
  static constexpr float kTargetInterval = 0.3f;  // seconds between enemy searches
  static constexpr float kTargetNear = 6.f;       // enemies closer than this are ignored
  static constexpr float kLeashMin = 5.f;
  static constexpr float kLeashMax = 10.f;
  static constexpr float kAimRaise = 0.5f;

  std::vector<Ref<Transform>> props;  // rotors
  Ref<Transform> barrel;              // bullets start under it
  Ref<Transform> source;              // the turning gun
  Ref<Transform> target;              // the aim point; leaves the drone at start
  Ref<Bullet> bulletTemplate;
  float fireRate = 0.2f;  // seconds between shots
  Ref<Transform> targetEnemy;

  void Start() override;
  void Update() override;
  void OnDestroy() override;
  // One shot now.
  void Fire();

  float remainingDuration() const { return duration; }
  float leash() const { return distanceToVehicle; }
  void set_leash(float distance) { distanceToVehicle = distance; }

 private:
  Routine TargetCR();

  float cooldown = 0.f;
  float accuracy = 20.f;  // aim-point speed in units per second
  float range = 30.f;     // farthest enemy distance
  float duration = 20.f;  // remaining life in seconds
  float distanceToVehicle = 10.f;
  bool exploded_ = false;
};

}  // namespace ih
