#pragma once
// The drivable combatant: the player's car, enemy cars and the cars on the shop's stands.
//
// Still to come (the driving issue): wheels, steering, gears and turbo in the physics step, ramming,
// body parts, death, the property setters (SetTopSpeed and the rest), the health listener and the
// player's health bar; then the saved loadout and slots (the loadout issue).
#include "engine/core/Component.h"
#include "vehicle/Warrior.h"

namespace ih {

class Health;
class JoystickBase;
class Rigidbody;
class VehicleBodyDefinition;

class Vehicle : public Warrior {
 public:
  Ref<VehicleBodyDefinition> definition;  // set by the creator
  Ref<JoystickBase> joystick;             // set by the creator
  Ref<Rigidbody> rBody;                   // found at creation

  void Awake() override;
  // The Health on the vehicle, found on first use. Null when the template has none.
  Health* health();

 private:
  Ref<Health> mHealth;
};

}  // namespace ih
