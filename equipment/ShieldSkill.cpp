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
  if (_state == JoystickSkillButtonState::DurationStart) Raise();
  if (_state == JoystickSkillButtonState::DurationEnd) Lower();
}

void ShieldSkill::Raise() {
  if (powerArea) powerArea->SetActive(true);
  Vehicle* owner = ownerVehicle();
  if (!owner) return;
  for (Health* h : owner->GetComponentsInChildren<Health>(true)) {
    // Already invulnerable: either ours from this same run, or someone else's to clear.
    if (h->invulnerable) continue;
    h->invulnerable = true;
    shielded_.emplace_back(h);
  }
}

void ShieldSkill::Lower() {
  if (powerArea) powerArea->SetActive(false);
  Release();
}

void ShieldSkill::Release() {
  for (const Ref<Health>& h : shielded_)
    if (h) h->invulnerable = false;
  shielded_.clear();
}

// The power area goes with the item; only what the shield holds elsewhere needs letting go.
void ShieldSkill::OnDestroy() { Release(); }

}  // namespace ih
