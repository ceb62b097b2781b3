#pragma once
// A striking part of a wrecking ball: it hands whatever enters its trigger to the ball it hangs from.
#include "engine/core/Component.h"

namespace ih {

class Collider;
class WreckingBall;

class Wrecker : public Behaviour {
 public:
  void Awake() override;
  void OnTriggerEnter(Collider& other) override;

  WreckingBall* currentOwner() const { return owner.get(); }

 private:
  Ref<WreckingBall> owner;
};

}  // namespace ih
