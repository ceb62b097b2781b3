#pragma once
// One category tab of the customisation screen. Tinted when chosen; half faded and untouchable while
// the chosen body is not owned.
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "ui/CustomVehicleCategoryType.h"

namespace ih {

class CustomizeVehicle;
class Image;

class CategoryItem : public Behaviour {
 public:
  static constexpr float kColorSeconds = 0.3f;
  static constexpr float kFadeSeconds = 0.3f;
  static constexpr float kDisabledAlpha = 0.5f;

  CustomVehicleCategoryType categoryType = CustomVehicleCategoryType::Cars;
  std::vector<Color> selectionColors;  // [0] not selected, [1] selected
  Ref<Image> buttonImage;              // unset: the image on this object

  void OnClick();
  void SetColorState(bool _selected);
  void SetInteractable(bool _state);

 private:
  CustomizeVehicle* owner();
  Image* image();
};

}  // namespace ih
