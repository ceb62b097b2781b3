/*
 * Fills one upgrade card and carries out what it promised. Init copies the offer and, for a
 * property, draws the percentage; OnClick later applies that same stored number, so the card and
 * the effect agree. A consumable goes to the owned count and the on-screen skill buttons, while a
 * property goes by method name to the vehicle or to the item in the matching slot. Taking a card
 * hides the panel in every case.
 */
#include "vehicle/TemporaryUpgradeItem.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "equipment/VehicleItemBase.h"
#include "game/Lazy.h"
#include "game/VehicleItemDefinition.h"
#include "vehicle/JoystickSkillButton.h"
#include "vehicle/Vehicle.h"
#include "vehicle/VehicleJoystick.h"
#include "vehicle/VehicleSlots.h"

namespace ih {

// The card's button finds OnClick by this registered name, so the name has to match the one in the
// template.
IH_COMPONENT(TemporaryUpgradeItem, Behaviour) {
  t.Field("iconImage", &TemporaryUpgradeItem::iconImage);
  t.Field("infoText", &TemporaryUpgradeItem::infoText);
  t.Field("detailText", &TemporaryUpgradeItem::detailText);
  t.Field("percent", &TemporaryUpgradeItem::percent);
  t.Method("OnClick", &TemporaryUpgradeItem::OnClick);
}

namespace {
void SetText(Text* text, std::string value) {
  if (text) text->set_text(std::move(value));
}
}  // namespace

void TemporaryUpgradeItem::Init(const UpgradableItem& _upgradableItem) {
  upgradableItem = _upgradableItem;
  VehicleItemDefinitionBase* definition = upgradableItem.definition.get();
  if (iconImage) iconImage->sprite = definition ? definition->icon : Ref<Sprite>();
  std::string title = definition ? definition->title : std::string();
  if (upgradableItem.consumable) {
    SetText(infoText, title);
    SetText(detailText, "+1");
    // A consumable has no percentage to draw, so percent keeps its earlier value and GiveUnit does
    // not read it.
    return;
  }
  percent = Random::Range(kMinPercent, kMaxPercent);
  const VehicleItemPropertyDefinition* property = upgradableItem.property();
  SetText(infoText, title + "\n" + (property ? property->title : std::string()));
  SetText(detailText, "+%" + std::to_string(std::lround(percent)));
}

void TemporaryUpgradeItem::OnClick() {
  std::string taken = infoText ? infoText->text() : std::string();
  // The card text has a line break between item and property; the log entry stays on one line.
  std::replace(taken.begin(), taken.end(), '\n', ' ');
  Log::Info(Str("upgrade taken: ", taken, " ", detailText ? detailText->text() : ""));
  if (upgradableItem.consumable)
    GiveUnit();
  else if (upgradableItem.isVehicleBody)
    RaiseBodyProperty();
  else
    RaiseItemProperty();
  if (Lazy::temporaryUpgrades) Lazy::temporaryUpgrades->Hide();
}

void TemporaryUpgradeItem::GiveUnit() {
  VehicleItemDefinitionBase* definition = upgradableItem.definition.get();
  if (!definition) return;
  // A never-bought item reads -1 units; the card promises one unit, so it starts from none.
  int count = Mathf::SaturatingAdd(std::max(definition->OwnedCount(), 0), 1);
  // Stored before looking for the vehicle or its controls, so the unit is kept even when there is
  // no button to update.
  definition->set_OwnedCount(count);
  Vehicle* vehicle = Lazy::playerVehicle.get();
  auto* controls = vehicle ? dynamic_cast<VehicleJoystick*>(vehicle->joystick.get()) : nullptr;
  if (!controls) return;
  for (const Ref<JoystickSkillButton>& button : controls->skillButtons) {
    if (!button || button->definition.get() != definition) continue;
    if (count == 1)
      button->Refresh();  // it was empty: it starts refilling
    else if (button->countText)
      // A refill now would throw away the charge it has; only the count changes.
      button->countText->set_text(std::to_string(count));
  }
}

void TemporaryUpgradeItem::RaiseBodyProperty() {
  Vehicle* vehicle = Lazy::playerVehicle.get();
  const VehicleItemPropertyDefinition* property = upgradableItem.property();
  // The raise is called by name: a property whose methodName is "SetTopSpeed" reaches
  // "SetTopSpeedTemp", which Vehicle registers. Renaming a registered method breaks that link.
  if (vehicle && property) CallFloatMethod(vehicle, property->methodName + "Temp", percent);
}

void TemporaryUpgradeItem::RaiseItemProperty() {
  Vehicle* vehicle = Lazy::playerVehicle.get();
  const VehicleItemPropertyDefinition* property = upgradableItem.property();
  VehicleItemDefinitionBase* definition = upgradableItem.definition.get();
  if (!vehicle || !property || !definition || !vehicle->slots) return;
  for (const SlotContainer& container : vehicle->slots->slotContainers) {
    // The item is found through the slot type of its definition, and the first container of that
    // type ends the search, whether or not it holds an item.
    if (container.slotType != definition->slotType) continue;
    if (!container.attachPoint) return;
    if (auto* item = container.attachPoint->gameObject().GetComponentInChildren<VehicleItemBase>())
      CallFloatMethod(item, property->methodName + "Temp", percent);
    return;
  }
}

}  // namespace ih
