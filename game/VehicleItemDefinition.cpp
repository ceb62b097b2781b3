/*
 * Registers the item records for loading and implements their shop rules on top of saved state.
 * Each saved value is reached through a key built from a body name, the item's name and a suffix;
 * the plain getters and setters use the selected body, the On variants take a name. Selecting
 * another body therefore changes what the same record answers for ownership, level and price.
 * Generate binds the properties before instantiating, which is what lets them follow the saved
 * level.
 */
#include "game/VehicleItemDefinition.h"

#include "engine/core/Log.h"
#include "engine/math/Mathf.h"
#include <algorithm>
#include <climits>

#include "engine/prefs/Prefs.h"
#include "engine/prefs/PrefsRange.h"
#include "engine/reflect/Instantiate.h"
#include "game/CurrentGame.h"

namespace ih {

IH_ENUM(VehicleSlotType, {{"None", -1},
                          {"Body", 0},
                          {"Wheel", 1},
                          {"Bullbar", 2},
                          {"Boost", 3},
                          {"Sides", 4},
                          {"Rear", 5},
                          {"Top", 6},
                          {"Skill1", 7},
                          {"Skill2", 8}});

IH_ASSET(VehicleItemDefinitionBase, AssetRecord) {
  t.Field("slotType", &VehicleItemDefinitionBase::slotType);
  t.Field("title", &VehicleItemDefinitionBase::title);
  t.Field("info", &VehicleItemDefinitionBase::info);
  t.Field("icon", &VehicleItemDefinitionBase::icon);
  t.Field("itemTemplate", &VehicleItemDefinitionBase::itemTemplate);
  t.Field("free", &VehicleItemDefinitionBase::free);
  t.Field("upgradeCount", &VehicleItemDefinitionBase::upgradeCount);
  // Both are charged to the purse (an upgrade costs multiplier x price x level): below 0 they would pay.
  t.Field("price", &VehicleItemDefinitionBase::price).NotNegative();
  t.Field("upgradePriceMultiplier", &VehicleItemDefinitionBase::upgradePriceMultiplier).NotNegative();
  t.Field("consumable", &VehicleItemDefinitionBase::consumable);
  t.Field("unlockAtLevel", &VehicleItemDefinitionBase::unlockAtLevel);
  t.Field("propertyDefinitions", &VehicleItemDefinitionBase::propertyDefinitions);
}

IH_RECORD(VehicleSlotsDefinition) {
  t.Field("slotType", &VehicleSlotsDefinition::slotType);
  t.Field("defaultItem", &VehicleSlotsDefinition::defaultItem);
  t.Field("items", &VehicleSlotsDefinition::items);
}

IH_ASSET(VehicleBodyDefinition, VehicleItemDefinitionBase) { t.Field("slots", &VehicleBodyDefinition::slots); }
IH_ASSET(VehicleWheelDefinition, VehicleItemDefinitionBase) {}
IH_ASSET(VehicleBullbarDefinition, VehicleItemDefinitionBase) {}
IH_ASSET(VehicleWeaponDefinition, VehicleItemDefinitionBase) {}
IH_ASSET(VehicleSkillDefiniton, VehicleItemDefinitionBase) {}
IH_ASSET(VehicleAddonDefinition, VehicleItemDefinitionBase) {}

void VehicleItemDefinitionBase::BindProperties() {
  for (VehicleItemPropertyDefinition& p : propertyDefinitions) p.Init(this);
}

// Binding comes before the template check, so the properties read upgraded values even after a
// call that returns null.
GameObject* VehicleItemDefinitionBase::Generate(Transform* parent) {
  BindProperties();
  if (!itemTemplate) {
    Log::Error(Str(assetPath(), ": itemTemplate is not set, nothing to generate"));
    return nullptr;
  }
  return Instantiate(*itemTemplate, parent);
}

std::string VehicleItemDefinitionBase::SaveKey(std::string_view suffix) const {
  return SaveKeyOn(CurrentGame::selectedVehicleName(), suffix);
}

std::string VehicleItemDefinitionBase::SaveKeyOn(std::string_view _bodyName, std::string_view suffix) const {
  return Str(_bodyName, " ", name(), suffix);
}

// The free flag is just the default for a key that is not stored: a saved 0 takes a free item
// away. Any stored number other than 1 reads as not owned.
bool VehicleItemDefinitionBase::OwnedOn(std::string_view _bodyName) const {
  return Prefs::GetInt(SaveKeyOn(_bodyName, kOwnedSuffix), free ? 1 : 0) == 1;
}

// An item without upgrades has upgradeCount 0; the max keeps its range at 0..0 instead of an
// inverted 0..-1.
int VehicleItemDefinitionBase::OwendUpgradeCountOn(std::string_view _bodyName) const {
  // The top level is upgradeCount - 1; anything above it would push values past upgradeMax.
  return PrefsRange::GetInt(SaveKeyOn(_bodyName, kUpgradeCountSuffix), 0, 0, std::max(upgradeCount - 1, 0));
}

bool VehicleItemDefinitionBase::Owned() const { return OwnedOn(CurrentGame::selectedVehicleName()); }
void VehicleItemDefinitionBase::set_Owned(bool value) { Prefs::SetInt(SaveKey(kOwnedSuffix), value ? 1 : 0); }

int VehicleItemDefinitionBase::OwnedCount() const {
  return PrefsRange::GetInt(SaveKey(kOwnedCountSuffix), -1, -1, INT_MAX);
}
void VehicleItemDefinitionBase::set_OwnedCount(int value) { Prefs::SetInt(SaveKey(kOwnedCountSuffix), value); }

int VehicleItemDefinitionBase::OwendUpgradeCount() const {
  return OwendUpgradeCountOn(CurrentGame::selectedVehicleName());
}
// Stored as given, without a range check; the limits are applied when the value is read back.
void VehicleItemDefinitionBase::set_OwendUpgradeCount(int value) {
  Prefs::SetInt(SaveKey(kUpgradeCountSuffix), value);
}

// The result points into slots, so it is valid as long as that vector is not changed.
const VehicleSlotsDefinition* VehicleBodyDefinition::FindSlot(VehicleSlotType _slotType) const {
  for (const VehicleSlotsDefinition& s : slots)
    if (s.slotType == _slotType) return &s;
  return nullptr;
}

bool VehicleItemDefinitionBase::IsLocked() const { return CurrentGame::unlockedLevel() < unlockAtLevel; }

// With upgradeCount 5, saved level 3 can still rise to 4, and 4 is the top. Counts 0 and 1 leave
// nothing to buy, as 0 is not below -1 or 0.
bool VehicleItemDefinitionBase::CanUpgrade() const { return Owned() && OwendUpgradeCount() < upgradeCount - 1; }

// Price 100 with multiplier 1.5 costs 150 at saved level 0 and 300 at level 1. The product stays
// in float: 0.1 x 25 is then exactly 2.5 and rounds to 2, where double would give 3.
int VehicleItemDefinitionBase::UpgradePrice() const {
  float cost = upgradePriceMultiplier * static_cast<float>(price);
  cost *= static_cast<float>(OwendUpgradeCount() + 1);
  return Mathf::RoundToInt(cost);
}

}  // namespace ih
