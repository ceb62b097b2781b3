#pragma once
// The simple enemy-car driver: once released it steers straight at its target for the rest of its life.
// It never changes the enemy's state, so a car it drives stays inert to auto-aiming guns.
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
