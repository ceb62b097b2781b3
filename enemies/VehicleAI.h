#pragma once
// The simple enemy-car driver (the raider): once released it chases, steering straight at its target,
// until it dies or the level ends. It shows as chasing, so the player's guns pick it and shots hit it
// like any other enemy.
#include "enemies/VehicleAIBase.h"

namespace ih {

class VehicleAI : public VehicleAIBase {
 public:
  static constexpr float kGearInterval = 0.5f;

  Routine StartCR() override;
  void FixedUpdate() override;

  bool chasing() const { return chase; }

 private:
  bool chase = false;
};

}  // namespace ih
