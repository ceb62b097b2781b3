#pragma once
// The quick fitter of one slot of the body on the customisation screen: a row of what the body takes in
// that slot, a card for the item picked in the row, and Equip / Unequip. A long press on a slot button
// makes it from its template; closing destroys it and then calls the opener back, which redraws the
// screen from the saved loadout.
//
// It fits only what the counter would let this body fit: the body and the item owned, the item unlocked
// and held in no other slot. Anything else shows on its card why not; buying stays at the counter. It
// runs its animations on unscaled time, like every popup.
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/VehicleSlotType.h"
#include "vehicle/VehicleData.h"

namespace ih {

class CustomizeVehicle;
class Text;
class Vehicle;
class VehicleBodyDefinition;
class VehicleItemDefinitionBase;
class VehicleItemSelectorInfo;
class VehicleItemSelectorItem;
struct VehicleSlotsDefinition;

class VehicleItemSelectorCanvas : public Behaviour {
 public:
  using ResultAction = std::function<void()>;

  static constexpr const char* kResourcePath = "VehicleItemSelectorCanvas";
  static constexpr const char* kInstanceName = "VehicleItemSelectorCanvas";
  static constexpr float kAnimSeconds = 0.3f;
  static constexpr float kOpenFromScale = 0.9f;
  static constexpr const char* kEmptySlotText = "Nothing in this slot yet";
  static constexpr const char* kNothingFitsText = "Nothing fits this slot";

  // Why an item cannot go into the slot from here.
  enum class Availability { Available, NotListed, BodyNotOwned, NotOwned, Locked, InOtherSlot };

  Ref<Transform> insideBgr;     // the inner panel, the part that scales in and out
  Ref<Transform> itemContents;  // parent of the icons, in catalogue order
  Ref<VehicleItemSelectorItem> itemTemplate;
  float itemSpacing = 0.f;       // canvas units from one icon to the next; 0: the icon's own width
  Ref<GameObject> noItemSelected;  // shown instead of the card while the slot is empty
  Ref<Text> noItemText;            // optional, says whether anything fits at all
  Ref<Text> titleText;             // optional, the slot's name
  Ref<VehicleItemSelectorInfo> selectorInfo;

  ResultAction resultAction;
  Ref<CustomizeVehicle> customizeVehicle;
  VehicleSlotType slotType = VehicleSlotType::None;

  // Makes the popup from its template and opens it, or returns the one already open (a second long
  // press must not stack a second popup). Null, with the reason logged, when there is no screen or
  // no body to fit, or the template is missing or broken.
  static VehicleItemSelectorCanvas* show(CustomizeVehicle* _customizeVehicle, VehicleSlotType _slotType,
                                         ResultAction _resultAction);
  void showClass(CustomizeVehicle* _customizeVehicle, VehicleSlotType _slotType, ResultAction _resultAction);
  // Null: the empty notice instead of the card.
  void SetSelectorInfo(VehicleItemDefinitionBase* _itemDef);
  // Shrinks away, then calls the result action once and destroys itself. Ignored while closing.
  void hideClass();
  bool closing() const { return closing_; }

  // The body's definition of the slot, looked up each time; null when the body has no such slot.
  const VehicleSlotsDefinition* slotsDefinition() const;
  // The body the popup was opened for, while it is still the one chosen on the screen.
  Vehicle* vehicle() const;
  // The body's loadout as saved, read again; any preview the counter put on the body is dropped.
  const VehicleData& SavedLoadout() const;
  // What the saved loadout holds in the slot, or null.
  VehicleItemDefinitionBase* SavedItem() const;
  Availability AvailabilityOf(const VehicleItemDefinitionBase* _item) const;
  // Whether the slot may be left empty: only a slot that came with no item of its own.
  bool CanEmptySlot() const;
  // Puts `_item` into the slot (null empties it) and saves the loadout. False, changing nothing, when
  // the item may not go there or the slot may not be emptied.
  bool Equip(VehicleItemDefinitionBase* _item);

  // Marks the icon of the item on the card and the one in the slot, and dims what cannot go in.
  void RefreshItems();
  const std::vector<Ref<VehicleItemSelectorItem>>& items() const { return items_; }

 private:
  void BuildItems();
  void Finish();
  Availability AvailabilityOf(const VehicleItemDefinitionBase* _item, const VehicleData& _loadout) const;

  std::vector<Ref<VehicleItemSelectorItem>> items_;
  Ref<Vehicle> vehicle_;
  Ref<VehicleBodyDefinition> body_;
  bool closing_ = false;
};

// The slot's name as the screen labels it ("TOP GUN", "SKILL 1"...).
const char* SlotTitle(VehicleSlotType _slotType);

}  // namespace ih
