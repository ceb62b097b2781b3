#pragma once
// A thrown shot: it leaves in an arc under gravity, touches nothing and goes off 3 s after launch, its
// blast dealing the grenade's own damage.
#include "equipment/Bullet.h"

namespace ih {

class Granade : public Bullet {
 public:
  static constexpr float kThrowForward = 10.f;
  static constexpr float kThrowUp = 15.f;

  // Neither the start velocity nor the range matter: the throw is always the same.
  void Init(Vector3 _startVelocity, float _range, const std::string& _ownerTag) override;
  void FixedUpdate() override {}
  void OnTriggerEnter(Collider&) override {}
  void Explode() override;
  GameSound fireSound() const override { return GameSound::GrenadeLaunch; }
};

}  // namespace ih
