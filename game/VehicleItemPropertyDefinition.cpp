/*
 * Turns a property's tuning numbers into the value for the owner's saved upgrade level and hands
 * it to a component by method name. The owner link set by Init decides whether upgrades count at
 * all.
 */
#include "game/VehicleItemPropertyDefinition.h"

#include "engine/reflect/TypeRegistry.h"
#include "game/VehicleItemDefinition.h"

namespace ih {

IH_RECORD(VehicleItemPropertyDefinition) {
  t.Field("title", &VehicleItemPropertyDefinition::title);
  t.Field("val", &VehicleItemPropertyDefinition::val);
  t.Field("upgradeMax", &VehicleItemPropertyDefinition::upgradeMax);
  t.Field("max", &VehicleItemPropertyDefinition::max);
  t.Field("methodName", &VehicleItemPropertyDefinition::methodName);
  t.Field("upgradable", &VehicleItemPropertyDefinition::upgradable);
}

float VehicleItemPropertyDefinition::CurrentValue() const {
  const VehicleItemDefinitionBase* owner = owner_.get();
  if (!owner || owner->upgradeCount == 0) return val;
  return ValueAt(owner->OwendUpgradeCount(), owner->upgradeCount);
}

// From 10 to 20 over 5 levels, saved level 2 gives 10 + 10 x 3 / 5 = 16. Saved level 0 already
// gives 12, and level 4 reaches upgradeMax. The caller keeps _savedUpgrades in range; nothing is
// clamped here.
float VehicleItemPropertyDefinition::ValueAt(int _savedUpgrades, int _levels) const {
  if (_levels == 0) return val;
  // Single precision, in this order: the shop shows and charges for exactly these values.
  float steps = static_cast<float>(_savedUpgrades + 1);
  return val + (upgradeMax - val) * steps / static_cast<float>(_levels);
}

void VehicleItemPropertyDefinition::Init(VehicleItemDefinitionBase* _owner) { owner_ = _owner; }

VehicleItemDefinitionBase* VehicleItemPropertyDefinition::owner() const { return owner_.get(); }

void PushProperties(const std::vector<VehicleItemPropertyDefinition>& properties, Object* target) {
  if (!target) return;
  for (const VehicleItemPropertyDefinition& p : properties) {
    // A property without a method name has no receiver and is passed over.
    if (p.methodName.empty()) continue;
    CallFloatMethod(target, p.methodName, p.CurrentValue());
  }
}

}  // namespace ih
