#pragma once
// Base of every piece of equipment a vehicle slot can carry (guns, skills, boost, bullbar, wrecking ball).
//
// Still to come (the equipment issue): the start routine, the renderer containers and their hit flash,
// the owner's tag, and the subclasses with their property setters.
#include "engine/core/Component.h"
#include "vehicle/JoystickSkillButtonState.h"

namespace ih {

class Image;
class Vehicle;

class VehicleItemBase : public Behaviour {
 public:
  // False: switched on when the player's vehicle starts. True: on only while the fire button is held.
  bool activateWithFireButton = false;
  // The fire button's progress image; only the vehicle's first fire-button item gets it.
  Ref<Image> fireProgressImage;
  bool active = false;

  // The Vehicle among the item's ancestors, found on first use; null for items not on a vehicle.
  Vehicle* ownerVehicle();

  // The skill button's state changes, for items in a skill slot. Nothing here; skills react.
  virtual void StateListener(JoystickSkillButtonState _state) { (void)_state; }

 private:
  Ref<Vehicle> mOwnerVehicle;
};

}  // namespace ih
