#include "vehicle/Vehicle.h"

#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/VehicleItemDefinition.h"
#include "vehicle/Health.h"
#include "vehicle/JoystickBase.h"

namespace ih {

IH_COMPONENT(Vehicle, Warrior) {
  t.Field("definition", &Vehicle::definition);
  t.Field("joystick", &Vehicle::joystick);
}

void Vehicle::Awake() { rBody = GetComponent<Rigidbody>(); }

Health* Vehicle::health() {
  if (!mHealth) mHealth = GetComponent<Health>();
  return mHealth.get();
}

}  // namespace ih
