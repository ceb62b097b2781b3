/*
 * Answers the start of the skill's active phase by spawning a drone above the player's vehicle;
 * other button states do nothing.
 */
#include "equipment/DroneSkill.h"

#include "engine/core/Log.h"
#include "engine/reflect/Instantiate.h"
#include "engine/reflect/TypeRegistry.h"
#include "equipment/Drone.h"
#include "game/Lazy.h"
#include "vehicle/Vehicle.h"

namespace ih {

IH_COMPONENT(DroneSkill, VehicleItemBase) {
  t.Field("droneTemplate", &DroneSkill::droneTemplate);
  t.Method("SetDuration", &DroneSkill::SetDuration);
  t.Method("SetCooldown", &DroneSkill::SetCooldown);
}

void DroneSkill::StateListener(JoystickSkillButtonState _state) {
  if (_state != JoystickSkillButtonState::DurationStart || !Lazy::playerVehicle) return;
  if (!droneTemplate) {
    Log::Warning(Str("DroneSkill '", gameObject().name(), "' has no droneTemplate"));
    return;
  }
  Vector3 at = Lazy::playerVehicle->transform().position() + Vector3{0.f, kLaunchHeight, 0.f};
  // Placed by position rather than under a parent, so the drone is not carried along by the
  // vehicle or by this item.
  Instantiate(*droneTemplate, at, Quaternion::identity());
}

}  // namespace ih
