#pragma once
// One property row of an item on the shop counter (and in the slot popup): the property's icon and
// title, its current value as a bar over a darker bar reaching the value at the top upgrade level.
// Colours come from the catalogue's colour set for the property's title.
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "game/GameLibrary.h"
#include "game/VehicleItemPropertyDefinition.h"

namespace ih {

class Image;
class Text;
class Transform;
class VehicleItemDefinitionBase;

class VehicleItemProperty : public Behaviour {
 public:
  static constexpr float kFlashSeconds = 0.2f;     // to white, and back
  static constexpr float kFlashHoldSeconds = 0.2f;  // white in between
  static constexpr float kFillSeconds = 0.3f;

  Ref<Text> titleText;
  Ref<Image> icon;
  Ref<Image> progressImage;         // current value / max
  Ref<Image> progressUpgradeImage;  // value at the top level / max, drawn behind
  Ref<Text> valueText;              // optional: the current value as a number

  // Copies of what the row shows: the row may outlive nothing it points at.
  VehicleItemPropertyDefinition property;
  SpriteDataContainer colorSet;

  void Init(const VehicleItemPropertyDefinition& _property);
  // After an upgrade: the icon and the bar flash white, and the bar grows to the new value.
  void UpgradeEffect();

  void OnDestroy() override;

  // The upgrade-limit bar's tint: half the colour, opaque.
  static Color UpgradeTint(Color c) { return {c.r * 0.5f, c.g * 0.5f, c.b * 0.5f, 1.f}; }
  // A value's share of the bar's full scale, kept inside the bar (a scale of 0 fills nothing).
  static float Fill(float value, float max);
  // Replaces the children of `_root` with a row per property of `_item`, in catalogue order, each made
  // from `_template` and stacked `_spacing` apart (0: the row's own height); no rows without a template.
  static std::vector<Ref<VehicleItemProperty>> MakeRows(const VehicleItemDefinitionBase& _item, Transform& _root,
                                                        const VehicleItemProperty* _template, float _spacing);

 private:
  void Flash(Image* image);
  void WriteValue();
};

}  // namespace ih
