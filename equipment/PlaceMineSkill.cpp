/*
 * Lays one mine each time the skill button reports the start of its duration. The mine is handed
 * the vehicle and the damage held at that moment, so later upgrades leave laid mines as they are.
 */
#include "equipment/PlaceMineSkill.h"

#include "engine/core/Log.h"
#include "engine/reflect/Instantiate.h"
#include "engine/reflect/TypeRegistry.h"
#include "equipment/LandMine.h"
#include "vehicle/Vehicle.h"

namespace ih {

// Registered like the guns' ranges, so a copy of a configured skill keeps it.
struct PlaceMineSkillAccess {
  static void Fields(TypeBuilder<PlaceMineSkill>& t) { t.PrivateField("damage", &PlaceMineSkill::damage); }
};

IH_COMPONENT(PlaceMineSkill, VehicleItemBase) {
  t.Field("landMineTemplate", &PlaceMineSkill::landMineTemplate);
  PlaceMineSkillAccess::Fields(t);
  t.Method("SetDamage", &PlaceMineSkill::SetDamage);
  t.Method("SetDamageTemp", &PlaceMineSkill::SetDamageTemp);
  t.Method("SetCooldown", &PlaceMineSkill::SetCooldown);
}

void PlaceMineSkill::StateListener(JoystickSkillButtonState _state) {
  if (_state != JoystickSkillButtonState::DurationStart) return;
  if (!landMineTemplate) {
    Log::Warning(Str("PlaceMineSkill '", gameObject().name(), "' has no landMineTemplate"));
    return;
  }
  // Made as a child of the item to start at its place; Land then frees it from that parent.
  LandMine* mine = Instantiate(*landMineTemplate, &transform());
  mine->Land(ownerVehicle(), damage);
}

}  // namespace ih
