#pragma once
// One tunable value of an item: its level-0 value, its value at the top upgrade level and the name of
// the one-float operation on the generated component that receives it.
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace ih {

class VehicleItemDefinitionBase;

struct VehicleItemPropertyDefinition {
  // Display title and icon tag; skill buttons read "Duration" and "Cooldown".
  std::string title;
  float val = 0.f;         // value at level 0
  float upgradeMax = 0.f;  // value at the top level
  float max = 0.f;         // full scale of the shop's bars
  std::string methodName;
  bool upgradable = false;  // may be raised by in-level upgrades

  // `val` until the owning item has generated an object (or for headquarters items); then one step of
  // (upgradeMax - val) / upgradeCount above `val` per saved upgrade level plus one.
  float CurrentValue() const;
  // The value with `_savedUpgrades` bought of an item's `_levels` levels (no levels: `val`).
  float ValueAt(int _savedUpgrades, int _levels) const;
  void Init(VehicleItemDefinitionBase* _owner);
  VehicleItemDefinitionBase* owner() const;

 private:
  // Set when the owner generates its object; not data, and kept for the rest of the run.
  Ref<VehicleItemDefinitionBase> owner_;
};

// Calls `methodName(CurrentValue())` on `target` for each property in order. A name the target's class
// does not have is skipped silently: one property list serves bodies, wheels and equipment alike.
void PushProperties(const std::vector<VehicleItemPropertyDefinition>& properties, Object* target);

}  // namespace ih
