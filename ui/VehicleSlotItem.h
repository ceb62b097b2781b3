#pragma once
// One slot button of the customisation screen: the slot's item icon (or a plus while it is empty), the
// units left of a consumable, and a remove button.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Sprite.h"
#include "game/VehicleSlotType.h"
#include "ui/CustomVehicleCategoryType.h"

namespace ih {

class CustomizeVehicle;
class Image;
class Text;
class VehicleSlotData;

class VehicleSlotItem : public Behaviour {
 public:
  CustomVehicleCategoryType categoryType = CustomVehicleCategoryType::Equipment;  // the tab it shows under
  VehicleSlotType slotType = VehicleSlotType::None;
  Ref<GameObject> addIcon;
  Ref<GameObject> removeButton;
  Ref<Image> selfImage;
  std::vector<Ref<Sprite>> selectionSprites;  // [0] not selected, [1] selected
  Ref<Image> itemImage;
  Ref<Text> countText;
  bool disableRemoveButton = false;  // slots that must always hold something

  void OnClick();
  void SetSelectedState(bool _state);
  // Null (or an entry whose item is not in the catalogue any more): the slot shows as empty.
  void SetSlotData(const VehicleSlotData* _slotData);
  void OnRemoveItemClick();

 private:
  CustomizeVehicle* owner();
};

}  // namespace ih
