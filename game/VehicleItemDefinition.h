#pragma once
// Buyable items of the catalogue: one asset record per item, its file name being its identity in the
// saved data. Ownership, bought units and upgrade levels live in the preferences store under
// "<selected body> <asset name><suffix>", so each body keeps its own.
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Sprite.h"
#include "game/VehicleItemPropertyDefinition.h"
#include "game/VehicleSlotType.h"

namespace ih {

class VehicleItemDefinitionBase : public AssetRecord {
 public:
  static constexpr const char* kOwnedSuffix = "_Owned";
  static constexpr const char* kOwnedCountSuffix = "_OwnedCount";
  static constexpr const char* kUpgradeCountSuffix = "_UpgradeCount";

  VehicleSlotType slotType = VehicleSlotType::None;
  std::string title;
  std::string info;
  Ref<Sprite> icon;
  Ref<GameObject> itemTemplate;
  bool free = false;       // owned until ownership is stored explicitly
  int upgradeCount = 0;    // number of levels; 0: no upgrades
  int price = 0;
  float upgradePriceMultiplier = 0.f;
  bool consumable = false;  // bought in units that are used up
  int unlockAtLevel = 0;    // 0-based level that must be unlocked first
  std::vector<VehicleItemPropertyDefinition> propertyDefinitions;

  // Binds the properties to this record, then instantiates the template under `parent` with its own
  // local placement (the scene root without a parent). Null, with an error, when there is no template.
  virtual GameObject* Generate(Transform* parent);
  // Binds every property to this record, so that each reads its value at the saved upgrade level.
  void BindProperties();

  // Saved values, each read within its sane range (a stored value outside it is corrected with a
  // warning naming the key): units -1 (never bought) and up, upgrade level 0..upgradeCount - 1.
  bool Owned() const;
  void set_Owned(bool value);
  int OwnedCount() const;  // -1 until bought
  void set_OwnedCount(int value);
  int OwendUpgradeCount() const;
  void set_OwendUpgradeCount(int value);

  // The preferences key of one saved value of this item for the selected body.
  std::string SaveKey(std::string_view suffix) const;
  // The same for the body named `_bodyName`, whatever body is selected. A body's own ownership and
  // upgrades are saved under its own name, so the shop reads them this way for bodies it is not showing.
  std::string SaveKeyOn(std::string_view _bodyName, std::string_view suffix) const;
  bool OwnedOn(std::string_view _bodyName) const;
  int OwendUpgradeCountOn(std::string_view _bodyName) const;

  // Shop rules.
  bool IsLocked() const;          // the required level is not unlocked yet
  bool CanUpgrade() const;        // owned and below the top level
  int UpgradePrice() const;       // multiplier x price x (level + 1), nearest integer, halves to even

  // Pushes every property's current value into `target` by name.
  void PushProperties(Object* target) const { ih::PushProperties(propertyDefinitions, target); }
};

struct VehicleSlotsDefinition {
  VehicleSlotType slotType = VehicleSlotType::None;
  Ref<VehicleItemDefinitionBase> defaultItem;        // may be empty
  std::vector<Ref<VehicleItemDefinitionBase>> items;  // what this body accepts in the slot
};

class VehicleBodyDefinition : public VehicleItemDefinitionBase {
 public:
  std::vector<VehicleSlotsDefinition> slots;

  // The definition of `_slotType`, or null when the body has no such slot. Should the data list a slot
  // twice, the first counts: a loadout's entries are resolved against it.
  const VehicleSlotsDefinition* FindSlot(VehicleSlotType _slotType) const;
};

class VehicleWheelDefinition : public VehicleItemDefinitionBase {};
class VehicleBullbarDefinition : public VehicleItemDefinitionBase {};
class VehicleWeaponDefinition : public VehicleItemDefinitionBase {};
class VehicleSkillDefiniton : public VehicleItemDefinitionBase {};
class VehicleAddonDefinition : public VehicleItemDefinitionBase {};

}  // namespace ih
