/*
 * Runs the popup that fits an item into one slot of the chosen car. show makes it and showClass
 * binds it to a vehicle, its body and the slot, then builds the icons and puts the saved item on
 * the card. Each decision starts from the saved loadout, read through SavedLoadout, which yields
 * an empty one as soon as another car is chosen. Equip changes the slot, and hideClass leads to
 * Finish, which destroys the popup and calls the opener back.
 */
#include "ui/VehicleItemSelectorCanvas.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/reflect/Instantiate.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/VehicleItemDefinition.h"
#include "ui/CustomizeVehicle.h"
#include "ui/Popup.h"
#include "ui/VehicleItemSelectorInfo.h"
#include "ui/VehicleItemSelectorItem.h"
#include "vehicle/Vehicle.h"

namespace ih {

IH_COMPONENT(VehicleItemSelectorCanvas, Behaviour) {
  t.Field("insideBgr", &VehicleItemSelectorCanvas::insideBgr);
  t.Field("itemContents", &VehicleItemSelectorCanvas::itemContents);
  t.Field("itemTemplate", &VehicleItemSelectorCanvas::itemTemplate);
  t.Field("itemSpacing", &VehicleItemSelectorCanvas::itemSpacing);
  t.Field("noItemSelected", &VehicleItemSelectorCanvas::noItemSelected);
  t.Field("noItemText", &VehicleItemSelectorCanvas::noItemText);
  t.Field("titleText", &VehicleItemSelectorCanvas::titleText);
  t.Field("selectorInfo", &VehicleItemSelectorCanvas::selectorInfo);
  t.Method("hideClass", &VehicleItemSelectorCanvas::hideClass);
}

const char* SlotTitle(VehicleSlotType _slotType) {
  // There is no default label, so a compiler that checks switches over enums can point out a slot
  // type added without a title. None, and a value outside the enum, get the plain word at the end.
  switch (_slotType) {
    case VehicleSlotType::Body: return "CAR";
    case VehicleSlotType::Wheel: return "WHEELS";
    case VehicleSlotType::Bullbar: return "BULLBAR";
    case VehicleSlotType::Boost: return "BOOST";
    case VehicleSlotType::Sides: return "SIDES";
    case VehicleSlotType::Rear: return "REAR";
    case VehicleSlotType::Top: return "TOP GUN";
    case VehicleSlotType::Skill1: return "SKILL 1";
    case VehicleSlotType::Skill2: return "SKILL 2";
    case VehicleSlotType::None: break;
  }
  return "SLOT";
}

VehicleItemSelectorCanvas* VehicleItemSelectorCanvas::show(CustomizeVehicle* _customizeVehicle,
                                                           VehicleSlotType _slotType, ResultAction _resultAction) {
  if (!_customizeVehicle || !_customizeVehicle->selectedVehicle) {
    Log::Warning(Str(kResourcePath, ": no car is chosen on the customisation screen, so there is nothing to fit"));
    return nullptr;
  }
  // The open popup comes back unchanged: it keeps its own slot and callback, and the ones passed
  // in here are dropped.
  if (VehicleItemSelectorCanvas* open = Popup::FindOpen<VehicleItemSelectorCanvas>()) return open;
  auto* popup = Popup::Make<VehicleItemSelectorCanvas>(kResourcePath, kInstanceName);
  if (popup) popup->showClass(_customizeVehicle, _slotType, std::move(_resultAction));
  return popup;
}

void VehicleItemSelectorCanvas::showClass(CustomizeVehicle* _customizeVehicle, VehicleSlotType _slotType,
                                          ResultAction _resultAction) {
  closing_ = false;
  // Has to be set before SetSelectorInfo below, because the card asks its owner for the saved item
  // and the availability while it draws itself.
  if (selectorInfo) selectorInfo->owner = this;
  customizeVehicle = _customizeVehicle;
  slotType = _slotType;
  resultAction = std::move(_resultAction);
  // Held on to: the popup fits the body it was opened for, never one chosen behind it since.
  vehicle_ = customizeVehicle ? customizeVehicle->selectedVehicle : Ref<Vehicle>();
  // Kept beside the vehicle because the slot's definition, the ownership checks and the log texts
  // all go through the body.
  body_ = vehicle_ ? vehicle_->definition : Ref<VehicleBodyDefinition>();
  if (titleText) titleText->set_text(SlotTitle(slotType));
  if (body_ && !slotsDefinition())
    Log::Warning(Str(kResourcePath, ": ", body_->name(), " has no ", SlotTitle(slotType), " slot; nothing can be fitted"));

  // The icons come first: SetSelectorInfo picks its notice by whether there are any, and then
  // marks them.
  BuildItems();
  SetSelectorInfo(SavedItem());

  if (insideBgr) Popup::ScaleIn(*insideBgr, kOpenFromScale, kAnimSeconds);
}

void VehicleItemSelectorCanvas::BuildItems() {
  // Emptied before the early return, so a body without this slot ends with no icons and the card
  // area says that nothing fits.
  items_.clear();
  const VehicleSlotsDefinition* def = slotsDefinition();
  if (!def || !itemContents || !itemTemplate) return;
  // Null entries are left out before anything is placed, since the centring below depends on the
  // final count.
  std::vector<VehicleItemDefinitionBase*> listed;
  for (const Ref<VehicleItemDefinitionBase>& d : def->items)
    if (d) listed.push_back(d.get());
  // The row is centred where the template puts its icon.
  for (size_t i = 0; i < listed.size(); ++i) {
    VehicleItemSelectorItem* icon = Instantiate(*itemTemplate, itemContents.get());
    if (!icon) continue;
    if (auto* rt = dynamic_cast<RectTransform*>(&icon->transform())) {
      const float step = itemSpacing > 0.f ? itemSpacing : rt->rect().width;
      // Three icons with a step of 100 get the offsets -100, 0 and 100; two get -50 and 50. A
      // single icon stays exactly where the template has it.
      const float offset = (static_cast<float>(i) - static_cast<float>(listed.size() - 1) * 0.5f) * step;
      rt->set_anchoredPosition({rt->anchoredPosition().x + offset, rt->anchoredPosition().y});
    }
    icon->Init(this, listed[i]);
    items_.emplace_back(icon);
  }
}

// The card's defRef is cleared along with hiding it, because RefreshItems takes the shown item
// from there and would otherwise go on marking the old icon.
void VehicleItemSelectorCanvas::SetSelectorInfo(VehicleItemDefinitionBase* _itemDef) {
  if (noItemSelected) noItemSelected->SetActive(_itemDef == nullptr);
  if (noItemText) noItemText->set_text(items_.empty() ? kNothingFitsText : kEmptySlotText);
  if (selectorInfo) {
    selectorInfo->gameObject().SetActive(_itemDef != nullptr);
    if (_itemDef)
      selectorInfo->Init(_itemDef);
    else
      selectorInfo->defRef = nullptr;
  }
  RefreshItems();
}

void VehicleItemSelectorCanvas::RefreshItems() {
  // Read once for the whole row: every call of SavedLoadout reloads the selected vehicle, which
  // would otherwise happen for each icon.
  const VehicleData& loadout = SavedLoadout();
  VehicleItemDefinitionBase* saved = loadout.ItemIn(slotType);
  VehicleItemDefinitionBase* shown = selectorInfo ? selectorInfo->defRef.get() : nullptr;
  for (const Ref<VehicleItemSelectorItem>& icon : items_) {
    if (!icon) continue;
    VehicleItemDefinitionBase* d = icon->defRef.get();
    // The item already in the slot counts as usable whatever AvailabilityOf would say about it, so
    // it is not dimmed.
    icon->SetState(d == shown, d == saved, d == saved || AvailabilityOf(d, loadout) == Availability::Available);
  }
}

void VehicleItemSelectorCanvas::hideClass() {
  // A second call during the shrinking would start another animation and run Finish twice.
  if (closing_) return;
  closing_ = true;
  // Without an inner panel there is nothing to animate, so the popup finishes inside this very
  // call, and callers should do nothing with it afterwards.
  if (!insideBgr) {
    Finish();
    return;
  }
  Popup::ScaleOut(*insideBgr, kAnimSeconds, [this] { Finish(); });
}

void VehicleItemSelectorCanvas::Finish() {
  // Taken first, so the opener is called back exactly once whatever it does.
  ResultAction action = std::move(resultAction);
  // A moved-from std::function may still hold something, so it is emptied explicitly.
  resultAction = nullptr;
  Destroy(&gameObject());
  if (action) action();
}

const VehicleSlotsDefinition* VehicleItemSelectorCanvas::slotsDefinition() const {
  return body_ ? body_->FindSlot(slotType) : nullptr;
}

Vehicle* VehicleItemSelectorCanvas::vehicle() const {
  // Once another car is chosen this gives null, and with it an empty loadout and a refusal from
  // Equip, so the popup cannot alter a car it was not opened for.
  if (!vehicle_ || !customizeVehicle || customizeVehicle->selectedVehicle.get() != vehicle_.get()) return nullptr;
  return vehicle_.get();
}

const VehicleData& VehicleItemSelectorCanvas::SavedLoadout() const {
  // Static because a reference is returned, which must stay valid after the call.
  static const VehicleData kNone;
  if (!vehicle()) return kNone;
  // Although the method is const, this changes the customisation screen's state. The returned
  // reference belongs to that screen, so take what you need from it before something reloads it.
  customizeVehicle->ReloadSelectedVehicle();
  return customizeVehicle->savedLoadout();
}

VehicleItemDefinitionBase* VehicleItemSelectorCanvas::SavedItem() const { return SavedLoadout().ItemIn(slotType); }

VehicleItemSelectorCanvas::Availability VehicleItemSelectorCanvas::AvailabilityOf(
    const VehicleItemDefinitionBase* _item) const {
  // This form reloads the loadout on each call; code that checks several items should read it once
  // and use the form below.
  return AvailabilityOf(_item, SavedLoadout());
}

VehicleItemSelectorCanvas::Availability VehicleItemSelectorCanvas::AvailabilityOf(const VehicleItemDefinitionBase* _item,
                                                                                 const VehicleData& _loadout) const {
  const VehicleSlotsDefinition* def = slotsDefinition();
  // The first test that fails names the reason, so the order matters: an item that is both locked
  // and not owned is reported as Locked. With no body, no slot definition or a null item the
  // answer is NotListed.
  if (!_item || !def || !body_ ||
      std::none_of(def->items.begin(), def->items.end(),
                   [&](const Ref<VehicleItemDefinitionBase>& d) { return d.get() == _item; }))
    return Availability::NotListed;
  // Ownership is kept per body, under the body's own name.
  if (!body_->OwnedOn(body_->name())) return Availability::BodyNotOwned;
  if (_item->IsLocked()) return Availability::Locked;
  if (!_item->OwnedOn(body_->name())) return Availability::NotOwned;
  // Comes last, so it is reported only for an item that could otherwise be fitted.
  if (_loadout.HasItem(slotType, _item)) return Availability::InOtherSlot;
  return Availability::Available;
}

bool VehicleItemSelectorCanvas::CanEmptySlot() const {
  const VehicleSlotsDefinition* def = slotsDefinition();
  // A default item means the slot must always hold something: it can be swapped for another item
  // but not emptied.
  return !def || !def->defaultItem;
}

bool VehicleItemSelectorCanvas::Equip(VehicleItemDefinitionBase* _item) {
  Vehicle* v = vehicle();
  if (!v) {
    Log::Warning(Str(kResourcePath, ": the car it was opened for is no longer the chosen one; nothing fitted"));
    return false;
  }
  // Emptying also needs an item saved in the slot, so a request on an empty slot returns false and
  // the caller does not close the popup.
  const bool allowed = _item ? AvailabilityOf(_item) == Availability::Available : (CanEmptySlot() && SavedItem());
  if (!allowed) return false;
  // Read again first: whatever the counter previews on the body is not part of the loadout, and saving it
  // along would fit an item nobody chose here.
  customizeVehicle->ReloadSelectedVehicle();
  v->AddItemToSlot(slotType, _item);
  // Reloaded once more so that the screen's loadout includes the change before the card and the
  // icons are redrawn from it.
  customizeVehicle->ReloadSelectedVehicle();
  Log::Info(Str("selector: ", body_->name(), " ", SlotTitle(slotType), _item ? " fitted with " : " emptied",
                _item ? _item->name() : std::string()));
  return true;
}

}  // namespace ih
