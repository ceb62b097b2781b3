/*
 * Turns the skill button's start and end into one switch: Raise shows the power area and sets
 * invulnerable on the Health components found under the owner vehicle, or undoes both.
 */
#include "equipment/ShieldSkill.h"

#include "engine/reflect/TypeRegistry.h"
#include "vehicle/Health.h"
#include "vehicle/Vehicle.h"

namespace ih {

IH_COMPONENT(ShieldSkill, VehicleItemBase) {
  t.Field("powerArea", &ShieldSkill::powerArea);
  t.Method("SetDuration", &ShieldSkill::SetDuration);
  t.Method("SetCooldown", &ShieldSkill::SetCooldown);
}

void ShieldSkill::StateListener(JoystickSkillButtonState _state) {
  if (_state == JoystickSkillButtonState::DurationStart) Raise(true);
  if (_state == JoystickSkillButtonState::DurationEnd) Raise(false);
}

void ShieldSkill::Raise(bool up) {
  // Switched before the owner check, so an item without a vehicle still shows and hides its area.
  if (powerArea) powerArea->SetActive(up);
  Vehicle* owner = ownerVehicle();
  if (!owner) return;
  for (Health* h : owner->GetComponentsInChildren<Health>(true)) h->invulnerable = up;
}

}  // namespace ih
