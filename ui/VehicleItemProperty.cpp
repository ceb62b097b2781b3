/*
 * Builds and animates the rows that show an item's properties. MakeRows clears the parent, copies
 * the template once per property and calls Init, which stores the property and its colours and
 * draws the bars and the number. After an upgrade UpgradeEffect reads the value again through the
 * stored property, so Init must have run before it.
 */
#include "ui/VehicleItemProperty.h"

#include <cmath>
#include <cstdio>

#include "arcade/base/TransformExtensions.h"
#include "engine/reflect/Instantiate.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"
#include "game/VehicleItemDefinition.h"
#include "ui/ShopLayout.h"

namespace ih {

IH_COMPONENT(VehicleItemProperty, Behaviour) {
  t.Field("titleText", &VehicleItemProperty::titleText);
  t.Field("icon", &VehicleItemProperty::icon);
  t.Field("progressImage", &VehicleItemProperty::progressImage);
  t.Field("progressUpgradeImage", &VehicleItemProperty::progressUpgradeImage);
  t.Field("valueText", &VehicleItemProperty::valueText);
}

float VehicleItemProperty::Fill(float value, float max) {
  // Written as a negation so that a NaN scale also gives an empty bar. Otherwise 150 of 200 fills
  // 0.75, and 250 of 200 is held at 1.
  if (!(max > 0.f)) return 0.f;
  float f = value / max;
  return f < 0.f ? 0.f : (f > 1.f ? 1.f : f);
}

std::vector<Ref<VehicleItemProperty>> VehicleItemProperty::MakeRows(const VehicleItemDefinitionBase& _item,
                                                                    Transform& _root,
                                                                    const VehicleItemProperty* _template,
                                                                    float _spacing) {
  TransformExtensions::DestroyAllChildren(_root);
  std::vector<Ref<VehicleItemProperty>> rows;
  if (!_template) return rows;
  int row = 0;
  for (const VehicleItemPropertyDefinition& p : _item.propertyDefinitions) {
    VehicleItemProperty* r = Instantiate(*_template, &_root);
    if (!r) continue;
    // The counter moves on only for rows that were made, so a failed copy leaves no gap in the
    // stack.
    StackRow(r, row++, _spacing);
    r->Init(p);
    rows.emplace_back(r);
  }
  return rows;
}

void VehicleItemProperty::Init(const VehicleItemPropertyDefinition& _property) {
  property = _property;
  GameLibrary* library = GameLibrary::Instance();
  colorSet = library ? library->GetSpriteByName(property.title) : SpriteDataContainer{};
  if (icon) {
    icon->sprite = colorSet.sprite;
    icon->color = colorSet.color;
  }
  if (titleText) titleText->set_text(property.title);
  if (progressImage) {
    progressImage->color = colorSet.color;
    progressImage->fillAmount = Fill(property.CurrentValue(), property.max);
  }
  if (progressUpgradeImage) {
    progressUpgradeImage->color = UpgradeTint(colorSet.color);
    progressUpgradeImage->fillAmount = Fill(property.upgradeMax, property.max);
  }
  WriteValue();
}

void VehicleItemProperty::Flash(Image* image) {
  if (!image) return;
  // A flash still running is dropped first, or two sequences would write the colour at once. The
  // new one ends on the colour from colorSet, not on the image's present one, so an interrupted
  // flash cannot leave the image whitish. It lasts 0.6 seconds in all.
  Tweens::Kill(image);
  Tweens::Sequence()
      .Append(Tweens::Color(image, Color::white(), kFlashSeconds))
      .AppendInterval(kFlashHoldSeconds)
      .Append(Tweens::Color(image, colorSet.color, kFlashSeconds))
      .SetTarget(image);
}

void VehicleItemProperty::UpgradeEffect() {
  Flash(icon.get());
  Flash(progressImage.get());
  // Started after Flash, which kills the tweens of this same image; the other way round the bar
  // would not grow.
  if (progressImage) Tweens::FillAmount(progressImage.get(), Fill(property.CurrentValue(), property.max), kFillSeconds);
  WriteValue();
}

void VehicleItemProperty::WriteValue() {
  if (!valueText) return;
  // For example 12.97 lies within 0.05 of 13 and is written as 13, while 2.5 stays 2.5.
  float v = property.CurrentValue();
  char buf[32];
  // Whole numbers read as such; grip and the like keep one decimal.
  if (std::fabs(v - std::round(v)) < 0.05f)
    std::snprintf(buf, sizeof buf, "%.0f", v);
  else
    std::snprintf(buf, sizeof buf, "%.1f", v);
  valueText->set_text(buf);
}

void VehicleItemProperty::OnDestroy() {
  // The children go with the row; their tweens must not outlive them by a frame.
  if (icon) Tweens::Kill(icon.get());
  // The upgrade-limit bar is not in this list because no tween is started on it here.
  if (progressImage) Tweens::Kill(progressImage.get());
}

}  // namespace ih
