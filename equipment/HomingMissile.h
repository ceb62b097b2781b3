#pragma once
// A bullet that steers: the player's missiles go for the weakest enemy that is chasing or looking, every
// other shooter's for the player's vehicle. It turns at most 1.5 radians per second, goes off after 5 s
// and vanishes the moment its target is gone.
#include "equipment/Bullet.h"

namespace ih {

class HomingMissile : public Bullet {
 public:
  static constexpr float kExplodeAfter = 5.f;
  static constexpr float kTurnRadiansPerSecond = 1.5f;

  Ref<Transform> target;

  void Init(Vector3 _startVelocity, float _range, const std::string& _ownerTag) override;
  void FixedUpdate() override;
  GameSound fireSound() const override { return GameSound::Missile; }
};

}  // namespace ih
