/*
 * Triggers one collection sweep when the skill's active phase starts. range is zero until SetRange
 * is called, and SetRangeTemp can only scale what is there.
 */
#include "equipment/MagnetSkill.h"

#include "enemies/CollectableSpawner.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(MagnetSkill, VehicleItemBase) {
  t.Method("SetRange", &MagnetSkill::SetRange);
  t.Method("SetRangeTemp", &MagnetSkill::SetRangeTemp);
  t.Method("SetCooldown", &MagnetSkill::SetCooldown);
}

void MagnetSkill::StateListener(JoystickSkillButtonState _state) {
  if (_state == JoystickSkillButtonState::DurationStart) CollectableSpawner::CollectAllInRange(range);
}

}  // namespace ih
