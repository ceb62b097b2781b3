#pragma once
// The shop counter: one catalogue item with its title, icon, description, upgrade level and property
// rows, and the actions its state allows: buy (or buy more units of a consumable), equip, unequip,
// upgrade, or a notice that it unlocks at a later level. It spends the money, writes the item's saved
// ownership, units and upgrade level for the chosen body and the body's loadout, and previews the item on
// the body on its stand. It slides in from the right and out again.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/routine/Routine.h"
#include "engine/tween/Tween.h"

namespace ih {

class Button;
class CustomizeVehicle;
class Image;
class Text;
class Transform;
class VehicleItemDefinitionBase;
class VehicleItemProperty;

class ItemDetailPanel : public Behaviour {
 public:
  static constexpr float kHiddenX = 2000.f;
  static constexpr float kSlideSeconds = 0.3f;
  static constexpr float kSlideOutSeconds = 0.2f;  // before a different item comes in
  static constexpr const char* kBuyText = "Buy";
  static constexpr const char* kBuyMoreText = "Buy More";
  static constexpr const char* kLockedNotice = "Will Unlocked\nAt Level ";

  Ref<Text> titleText;
  Ref<Text> levelText;     // saved upgrades + 1
  Ref<Text> levelMaxText;  // optional: "/ " and the number of levels
  Ref<Text> infoText;      // optional: the item's description
  Ref<Image> itemIcon;
  Ref<Transform> propertiesRoot;
  Ref<VehicleItemProperty> propertyTemplate;
  float propertySpacing = 0.f;  // canvas units between rows; 0: the template's height
  Ref<Button> unequipButton;
  Ref<Button> equipButton;
  Ref<Button> upgradeButton;
  Ref<Button> buyButton;
  Ref<GameObject> willUnlockedAt;  // its first text gets the notice
  Ref<Text> buyText;
  Ref<Text> buyPriceText;
  Ref<Text> upgradePriceText;

  Ref<VehicleItemDefinitionBase> defRef;  // the item shown, or none
  bool isVisible = false;                 // on screen or on its way there
  int upgradePrice = 0;                   // as the last redraw worked it out

  // Shows `_defRef` (sliding the old one out first) when forced or when it is another item.
  void Refresh(VehicleItemDefinitionBase* _defRef, bool _force);
  void Refresh(bool _force);
  // Slides in or out. Hiding also drops a show that is still on its way, so a panel asked to hide stays hidden.
  void SetVisible(bool _state);
  void Redraw(VehicleItemDefinitionBase* _defRef, bool _keepProperties);

  void OnBuyClick();
  void OnEquipClick();
  void OnUnequipClick();
  void OnUpgradeClick();

  // The rows, in catalogue order.
  const std::vector<Ref<VehicleItemProperty>>& properties() const { return rows_; }

 private:
  Routine ShowCR(Ref<VehicleItemDefinitionBase> _defRef);
  CustomizeVehicle* owner();
  float homeX();
  Tween Slide(float x, float seconds);

  float homeX_ = 0.f;  // 0: not read yet
  RoutineHandle showRoutine_;
  Tween slide_;
  std::vector<Ref<VehicleItemProperty>> rows_;
};

}  // namespace ih
