/*
 * Passes a click on a tab up to the CustomizeVehicle above it, which answers by calling
 * SetColorState and SetInteractable on its tabs. Both end the tween already running on their
 * target before starting another, so quick changes do not fight over one value.
 */
#include "ui/CategoryItem.h"

#include "engine/reflect/TypeRegistry.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiTweens.h"
#include "ui/CustomizeVehicle.h"

namespace ih {

IH_ENUM(CustomVehicleCategoryType, {{"Cars", 0}, {"Equipment", 1}, {"Utility", 2}});

IH_COMPONENT(CategoryItem, Behaviour) {
  t.Field("categoryType", &CategoryItem::categoryType);
  t.Field("selectionColors", &CategoryItem::selectionColors);
  t.Field("buttonImage", &CategoryItem::buttonImage);
  t.Method("OnClick", &CategoryItem::OnClick);
}

// Looked up each time rather than kept: the screen is always an ancestor, a few parents up.
CustomizeVehicle* CategoryItem::owner() { return GetComponentInParent<CustomizeVehicle>(true); }

Image* CategoryItem::image() {
  if (buttonImage) return buttonImage.get();
  return GetComponent<Image>();
}

void CategoryItem::OnClick() {
  if (CustomizeVehicle* o = owner()) o->SelectCategory(categoryType);
}

void CategoryItem::SetColorState(bool _selected) {
  Image* img = image();
  size_t i = _selected ? 1 : 0;
  // With only one colour listed, deselecting still tints but selecting leaves the image as it is.
  if (!img || i >= selectionColors.size()) return;
  Tweens::Kill(img);
  Tweens::Color(img, selectionColors[i], kColorSeconds).SetUpdate(true);
}

void CategoryItem::SetInteractable(bool _state) {
  CanvasGroup* group = GetComponent<CanvasGroup>();
  // The group is added on first use, so a tab in the scene need not carry one.
  if (!group) group = gameObject().AddComponent<CanvasGroup>();
  group->interactable = _state;
  Tweens::Kill(group);
  Tweens::Fade(group, _state ? 1.f : kDisabledAlpha, kFadeSeconds).SetUpdate(true);
}

}  // namespace ih
