/*
 * Fills one small property bar: the sprite and colour are looked up by the property's title, and
 * the two images are filled to the current and the top upgrade value.
 */
#include "ui/MiniPropertyItem.h"

#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Image.h"
#include "game/GameLibrary.h"
#include "ui/VehicleItemProperty.h"

namespace ih {

IH_COMPONENT(MiniPropertyItem, Behaviour) {
  t.Field("icon", &MiniPropertyItem::icon);
  t.Field("progressImage", &MiniPropertyItem::progressImage);
  t.Field("progressUpgradeImage", &MiniPropertyItem::progressUpgradeImage);
}

void MiniPropertyItem::Init(const VehicleItemPropertyDefinition& _property) { Init(_property, _property.CurrentValue()); }

void MiniPropertyItem::Init(const VehicleItemPropertyDefinition& _property, float _value) {
  GameLibrary* library = GameLibrary::Instance();
  // Without a library the default container is used, so the bar is still set up.
  SpriteDataContainer set = library ? library->GetSpriteByName(_property.title) : SpriteDataContainer{};
  if (icon) {
    icon->sprite = set.sprite;
    icon->color = Color{0.f, 0.f, 0.f, 1.f};
  }
  if (progressImage) {
    progressImage->color = set.color;
    progressImage->fillAmount = VehicleItemProperty::Fill(_value, _property.max);
  }
  if (progressUpgradeImage) {
    progressUpgradeImage->color = VehicleItemProperty::UpgradeTint(set.color);
    // Measured against the same max as the current value, so the two fills can be compared
    // directly.
    progressUpgradeImage->fillAmount = VehicleItemProperty::Fill(_property.upgradeMax, _property.max);
  }
}

}  // namespace ih
