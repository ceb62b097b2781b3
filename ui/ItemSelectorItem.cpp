/*
 * Fills one entry of the shop's list from an item definition and reports clicks on it. Init keeps
 * the definition and the callback, writes the labels, rebuilds the property bars and ends in
 * RefreshStatus, which picks the lock, price or ownership display. CheckAndReinit and the
 * definition overload of SetColorState can be called on a whole list with one definition, because
 * an entry reacts by comparing it with its own. What counts as selected or mounted is read from
 * the CustomizeVehicle above it in the hierarchy.
 */
#include "ui/ItemSelectorItem.h"

#include <string>

#include "arcade/base/TransformExtensions.h"
#include "engine/reflect/Instantiate.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"
#include "game/VehicleItemDefinition.h"
#include "ui/CustomizeVehicle.h"
#include "ui/MiniPropertyItem.h"
#include "ui/ShopLayout.h"
#include "vehicle/Vehicle.h"

namespace ih {

IH_COMPONENT(ItemSelectorItem, Behaviour) {
  t.Field("titleText", &ItemSelectorItem::titleText);
  t.Field("levelText", &ItemSelectorItem::levelText);
  t.Field("countText", &ItemSelectorItem::countText);
  t.Field("bgr", &ItemSelectorItem::bgr);
  t.Field("selectionColors", &ItemSelectorItem::selectionColors);
  t.Field("icon", &ItemSelectorItem::icon);
  t.Field("propertyContents", &ItemSelectorItem::propertyContents);
  t.Field("miniPropertyTemplate", &ItemSelectorItem::miniPropertyTemplate);
  t.Field("propertySpacing", &ItemSelectorItem::propertySpacing);
  t.Field("statusText", &ItemSelectorItem::statusText);
  t.Field("priceIcon", &ItemSelectorItem::priceIcon);
  t.Field("lockIcon", &ItemSelectorItem::lockIcon);
  t.Method("OnClick", &ItemSelectorItem::OnClick);
}

namespace {

// A body's own level and ownership are saved under its own name; every other item's under the body the
// screen shows. Reading a body's through the selection would show the selected body's prefix on all of
// them, so every body but the selected one would read as level 1.
const VehicleBodyDefinition* AsBody(const VehicleItemDefinitionBase* d) {
  return dynamic_cast<const VehicleBodyDefinition*>(d);
}
int SavedUpgrades(const VehicleItemDefinitionBase& d) {
  const VehicleBodyDefinition* body = AsBody(&d);
  return body ? body->OwendUpgradeCountOn(body->name()) : d.OwendUpgradeCount();
}
bool IsOwned(const VehicleItemDefinitionBase& d) {
  const VehicleBodyDefinition* body = AsBody(&d);
  return body ? body->OwnedOn(body->name()) : d.Owned();
}

}  // namespace

// Looked up each time rather than kept: the screen is always an ancestor, a few parents up.
CustomizeVehicle* ItemSelectorItem::owner() { return GetComponentInParent<CustomizeVehicle>(true); }

// The definition and callback are stored even when the definition is null; the labels then keep
// whatever they showed before.
void ItemSelectorItem::Init(VehicleItemDefinitionBase* _definition, SelectAction _selectAction) {
  definition = _definition;
  selectAction = std::move(_selectAction);
  if (!_definition) return;
  const int upgrades = SavedUpgrades(*_definition);
  if (titleText) titleText->set_text(_definition->title);
  // Saved upgrades count from 0 while the label counts from 1: 0 upgrades reads "1", 3 reads "4".
  if (levelText) levelText->set_text(std::to_string(upgrades + 1));
  if (icon) icon->sprite = _definition->icon;
  if (propertyContents) {
    // Init runs again on the same entry through CheckAndReinit, so the old bars must go first or
    // each pass would add another set.
    TransformExtensions::DestroyAllChildren(*propertyContents);
    int row = 0;
    for (const VehicleItemPropertyDefinition& p : _definition->propertyDefinitions) {
      if (!miniPropertyTemplate) break;
      MiniPropertyItem* mini = Instantiate(*miniPropertyTemplate, propertyContents.get());
      if (!mini) continue;
      // The row number advances only for a bar that was really made, so a failed copy leaves no
      // gap.
      StackRow(mini, row++, propertySpacing);
      mini->Init(p, p.ValueAt(upgrades, _definition->upgradeCount));
    }
  }
  if (countText) {
    int count = _definition->OwnedCount();
    // A negative count means there is nothing to count and hides the label; 0 is a real count and
    // is shown.
    countText->gameObject().SetActive(count >= 0);
    if (count >= 0) countText->set_text(std::to_string(count));
  }
  RefreshStatus();
}

void ItemSelectorItem::RefreshStatus() {
  VehicleItemDefinitionBase* d = definition.get();
  if (!d) return;
  const bool locked = d->IsLocked();
  // A lock outranks ownership, so the lock icon and the price icon are never switched on together,
  // and an owned item shows neither.
  const bool owned = !locked && IsOwned(*d);
  if (lockIcon) lockIcon->SetActive(locked);
  if (priceIcon) priceIcon->SetActive(!locked && !owned);
  if (!statusText) return;
  if (locked) {
    // unlockAtLevel is zero-based here: 4 is shown as "LEVEL 5".
    statusText->set_text(kLockedText + std::to_string(d->unlockAtLevel + 1));
  } else if (!owned) {
    statusText->set_text(std::to_string(d->price));
  } else if (AsBody(d)) {
    CustomizeVehicle* o = owner();
    bool selected = o && o->selectedVehicle && o->selectedVehicle->definition.get() == d;
    statusText->set_text(selected ? kSelectedText : kOwnedText);
  } else {
    CustomizeVehicle* o = owner();
    // Compared by address with the item saved in the slot the screen shows now, so the result
    // depends on the screen's current slot type.
    const bool mounted = o && o->savedLoadout().ItemIn(o->currentVehicleSlotType) == d;
    statusText->set_text(mounted ? kEquippedText : kOwnedText);
  }
}

void ItemSelectorItem::CheckAndReinit(VehicleItemDefinitionBase* _definition) {
  // Init takes the callback by value, so a copy exists before the member is overwritten by the
  // move.
  if (definition.get() == _definition) Init(_definition, selectAction);
}

void ItemSelectorItem::SetColorState(bool _selected) {
  size_t i = _selected ? 1 : 0;
  if (!bgr || i >= selectionColors.size()) return;
  // Stops a colour change still under way, so quick reselection cannot leave two tweens driving
  // one image.
  Tweens::Kill(bgr.get());
  Tweens::Color(bgr.get(), selectionColors[i], kColorSeconds).SetUpdate(true);
}

void ItemSelectorItem::SetColorState(VehicleItemDefinitionBase* _definition) {
  SetColorState(definition.get() == _definition);
}

void ItemSelectorItem::SetInteractable(bool _state) {
  CanvasGroup* group = GetComponent<CanvasGroup>();
  // The group is added on first use. Until then IsInteractable finds none and answers true, which
  // matches an entry nobody has disabled.
  if (!group) group = gameObject().AddComponent<CanvasGroup>();
  group->interactable = _state;
  group->alpha = _state ? 1.f : kDisabledAlpha;
}

bool ItemSelectorItem::IsInteractable() const {
  const CanvasGroup* group = GetComponent<CanvasGroup>();
  return !group || group->interactable;
}

void ItemSelectorItem::OnClick() {
  if (selectAction) selectAction(definition.get());
}

}  // namespace ih
