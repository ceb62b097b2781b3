#pragma once
// Pick-ups: gold and experience bursting out of dead enemies, repair kits dropped by the level's kill
// plans. They pop out, spin, fly into the player's vehicle when it comes close and grant their reward
// when the fly-in ends; uncollected ones fade after their lifetime. All come from the spawner's pools.
#include "engine/core/Component.h"
#include "engine/math/Mathf.h"
#include "engine/math/Vector.h"

namespace ih {

enum class CollectableType : int {
  None = 0,
  Gold = 1,     // one coin of money
  XP = 2,       // one point on the level's upgrade bar
  Diamond = 3,  // no reward
  Repair = 4,   // heals the player's vehicle
};

class Collectable : public Behaviour {
 public:
  static constexpr float kSpinDegreesPerSecond = 100.f;

  CollectableType collectableType = CollectableType::None;  // also picks the pool it returns to
  float lifeTime = 0.f;  // seconds before it fades after appearing; 0 or less: never

  virtual bool CanCollect() const;
  // Does nothing here; the repair kit places itself near the vehicle.
  virtual void Appear();
  // Scatters from `_startPos` to a point `_minRange`..`_maxRange` away on the ground.
  virtual void Appear(Vector3 _startPos, float _minRange, float _maxRange);
  void FixedUpdate() override;
  virtual void Collect();
  virtual void CheckType();
  void OnDisable() override;
  // Grants the reward and goes back to the pool.
  virtual void SelfDestroy();
  void EndOfLife();

  bool isCollectedForTest() const { return isCollected; }

 protected:
  void KillTweens();
  void ScheduleEndOfLife();
  bool isCollected = true;      // true while it cannot be picked up
  float collectDistance = 0.f;  // copied from the vehicle when it appears
};

class RepairCollectable : public Collectable {
 public:
  static constexpr float kPlaceDistance = 20.f;

  float repairAmount = 0.f;  // 0 or less: a full repair

  void Appear() override;
  using Collectable::Appear;
  void CheckType() override;
};

}  // namespace ih
