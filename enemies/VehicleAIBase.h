#pragma once
// Base of the enemy cars' drivers. It sits on the car as its joystick and writes the direction and
// gear a player's stick would; the Vehicle drives from them.
#include "engine/routine/Routine.h"
#include "vehicle/JoystickBase.h"

namespace ih {

class EnemyBase;
class Vehicle;

class VehicleAIBase : public JoystickBase {
 public:
  Ref<Vehicle> ownerVehicle;   // on the same object, found at creation
  Ref<EnemyBase> ownerEnemy;   // on the same object, found at creation

  // The creation step.
  void Awake() override;
  // The start step runs as a routine.
  void Start() override;
  virtual Routine StartCR();
  void FixedUpdate() override {}
  // Called by the Vehicle when it dies, before the enemy's death bookkeeping.
  virtual void SelfDestroy() {}
};

}  // namespace ih
