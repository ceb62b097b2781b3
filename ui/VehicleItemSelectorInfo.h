#pragma once
// The slot popup's card: the item picked in its row with its title, description, level and property
// bars, and Equip or Unequip. Where the item cannot go into the slot, a notice says why instead.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace ih {

class Button;
class Image;
class Text;
class Transform;
class VehicleItemDefinitionBase;
class VehicleItemProperty;
class VehicleItemSelectorCanvas;

class VehicleItemSelectorInfo : public Behaviour {
 public:
  static constexpr const char* kBodyNotOwnedText = "Buy this car first";
  static constexpr const char* kNotOwnedText = "Buy it in the shop first";
  static constexpr const char* kInOtherSlotText = "Fitted in another slot";

  Ref<Text> titleText;
  Ref<Text> infoText;
  Ref<Image> icon;
  Ref<Text> levelText;  // optional: "LEVEL " and saved upgrades + 1
  Ref<Button> unequipButton;
  Ref<Button> equipButton;
  Ref<Button> upgradeButton;  // never shown or hidden from here; pressing it does nothing
  Ref<Transform> propertiesArea;
  Ref<VehicleItemProperty> propertyTemplate;
  float propertySpacing = 0.f;  // canvas units between rows; 0: the row's own height
  Ref<GameObject> notice;       // optional: why Equip is not offered, in its first text
  Ref<GameObject> equippedMark;  // optional: shown while the item is the one in the slot
  Ref<VehicleItemSelectorCanvas> owner;
  Ref<VehicleItemDefinitionBase> defRef;

  void Init(VehicleItemDefinitionBase* _defRef);
  // The buttons against the saved loadout.
  void Refresh();
  void OnEquipClick();
  void OnUnequipClick();
  void OnUpgradeClick() {}

  const std::vector<Ref<VehicleItemProperty>>& properties() const { return rows_; }
  // What the notice says, or empty while it is hidden.
  std::string NoticeText() const;

 private:
  void ShowNotice(const std::string& _text);

  std::vector<Ref<VehicleItemProperty>> rows_;
};

}  // namespace ih
