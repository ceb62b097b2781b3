#include "equipment/MagnetSkill.h"

#include "enemies/CollectableSpawner.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {

// Registered like the guns' ranges, so a copy of a configured skill keeps it.
struct MagnetSkillAccess {
  static void Fields(TypeBuilder<MagnetSkill>& t) { t.PrivateField("range", &MagnetSkill::range); }
};

IH_COMPONENT(MagnetSkill, VehicleItemBase) {
  MagnetSkillAccess::Fields(t);
  t.Method("SetRange", &MagnetSkill::SetRange);
  t.Method("SetRangeTemp", &MagnetSkill::SetRangeTemp);
  t.Method("SetCooldown", &MagnetSkill::SetCooldown);
}

void MagnetSkill::StateListener(JoystickSkillButtonState _state) {
  if (_state == JoystickSkillButtonState::DurationStart) CollectableSpawner::CollectAllInRange(range);
}

}  // namespace ih
