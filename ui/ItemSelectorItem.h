#pragma once
// One entry of the shop's item list: the item's icon, title, upgrade level, bought units and small
// property bars, and what it costs or whether it is already owned or mounted. A click hands the item to
// the screen's select action.
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/math/Color.h"

namespace ih {

class CustomizeVehicle;
class Image;
class MiniPropertyItem;
class Text;
class VehicleItemDefinitionBase;

class ItemSelectorItem : public Behaviour {
 public:
  using SelectAction = std::function<void(VehicleItemDefinitionBase*)>;

  static constexpr float kColorSeconds = 0.3f;
  static constexpr float kDisabledAlpha = 0.5f;
  static constexpr const char* kEquippedText = "EQUIPPED";
  static constexpr const char* kSelectedText = "SELECTED";
  static constexpr const char* kOwnedText = "OWNED";
  static constexpr const char* kLockedText = "LEVEL ";

  Ref<Text> titleText;
  Ref<Text> levelText;  // upgrade level: saved upgrades + 1
  Ref<Text> countText;  // bought units of a consumable
  Ref<Image> bgr;
  std::vector<Color> selectionColors;  // [0] not selected, [1] selected
  Ref<Image> icon;
  Ref<Transform> propertyContents;
  Ref<MiniPropertyItem> miniPropertyTemplate;
  float propertySpacing = 0.f;  // canvas units between bars; 0: the template's height
  // Shop state, all optional: the price with its coin, or "OWNED" / "EQUIPPED", or the level lock.
  Ref<Text> statusText;
  Ref<GameObject> priceIcon;
  Ref<GameObject> lockIcon;

  Ref<VehicleItemDefinitionBase> definition;
  SelectAction selectAction;

  void Init(VehicleItemDefinitionBase* _definition, SelectAction _selectAction);
  void CheckAndReinit(VehicleItemDefinitionBase* _definition);
  void SetColorState(bool _selected);
  void SetColorState(VehicleItemDefinitionBase* _definition);
  void SetInteractable(bool _state);
  bool IsInteractable() const;
  // Price, owned or mounted, against what the screen's vehicle has saved.
  void RefreshStatus();
  void OnClick();

 private:
  CustomizeVehicle* owner();
};

}  // namespace ih
