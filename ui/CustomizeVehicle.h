#pragma once
// The customisation screen, the main menu's second panel. Every body of the catalogue is parked on a
// stand of its own in the 3D scene behind the UI (stand k at x = 15 k); the chosen body's stand camera
// is the live one, so the rig blends from stand to stand. The tabs choose between the bodies (Cars) and
// the slots of the Equipment and Utility groups; the list shows what fits the chosen slot, and the detail
// panel is where an item is bought, equipped and upgraded. The body on the stand always shows its saved
// loadout plus a preview of the item in the detail panel. A drag on the background turns it; left alone
// it turns slowly by itself.
//
// Everything persistent goes straight to the store: the chosen body on every choice, the loadout on equip
// and unequip, ownership, units and upgrades on purchases. A body that is not owned may be looked at (and
// is stored as the selection, which the per-item keys follow), but leaving the screen goes back to the
// last owned body, so a level is never played with a body that was not bought.
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/routine/Routine.h"
#include "engine/ui/PointerEvents.h"
#include "game/VehicleSlotType.h"
#include "ui/CustomVehicleCategoryType.h"
#include "vehicle/VehicleData.h"

namespace ih {

class CategoryItem;
class ItemDetailPanel;
class ItemSelectorItem;
class RectTransform;
class Transform;
class Vehicle;
class VehicleItemDefinitionBase;
class VehicleSlotItem;
class VehicleStand;
struct VehicleSlotsDefinition;

class CustomizeVehicle : public Behaviour {
 public:
  using DefList = std::vector<Ref<VehicleItemDefinitionBase>>;
  using SelectAction = std::function<void(VehicleItemDefinitionBase*)>;

  static constexpr float kStandSpacing = 15.f;  // world units between stands along x
  static constexpr float kListShownY = 0.f;
  static constexpr float kListHiddenY = -1000.f;
  static constexpr float kSlideSeconds = 0.3f;
  static constexpr float kSlotScaleSeconds = 0.3f;
  static constexpr float kSlotMaxDelay = 0.2f;  // each slot button waits a random part of this
  static constexpr float kTurnPerPixel = -0.3f;  // degrees about y per pixel dragged to the right
  static constexpr float kIdleTurnDelay = 2.f;   // seconds after a drag before the body turns by itself

  Ref<RectTransform> itemSelector;  // the list's panel; slides vertically
  Ref<Transform> itemSelectorContents;
  Ref<ItemSelectorItem> itemSelectorItemTemplate;
  float entrySpacing = 0.f;  // canvas units from one entry to the next; 0: the template's height
  Ref<ItemDetailPanel> itemDetailPanel;
  Ref<VehicleStand> vehicleStandTemplate;
  Ref<GameObject> lockedIcon;  // shown while the chosen item waits for a later level
  float idleTurnSpeed = 0.f;   // degrees per second the body turns while nobody drags it

  // Gathered at first frame: the tabs (in the order of the category values) and the slot buttons.
  std::vector<Ref<CategoryItem>> categoryItems;
  std::vector<Ref<VehicleSlotItem>> slotItems;
  // One per catalogue body, in catalogue order (empty where a body's template has no Vehicle).
  std::vector<Ref<Vehicle>> vehicles;
  Ref<Vehicle> selectedVehicle;
  CustomVehicleCategoryType currentCategoryType = CustomVehicleCategoryType::Cars;
  VehicleSlotType currentVehicleSlotType = VehicleSlotType::None;
  // The list the item list was last built from (the very list, not a copy), or none.
  const DefList* prevDefList = nullptr;

  void Start() override;
  void Update() override;

  VehicleStand* selectedVehicleStand() const;
  // The chosen body's slot definition for `_slotType`, or null.
  const VehicleSlotsDefinition* SlotDefinition(VehicleSlotType _slotType) const;

  void SelectCategory(CustomVehicleCategoryType _categoryType);
  void SelectVehicleSlot(VehicleSlotType _slotType);
  // Rebuilds the screen for the current category and slot; drops any preview.
  void Refresh();
  void OnVehicleSelectAction(VehicleItemDefinitionBase* _definition);
  void OnVehicleSlotSelectAction(VehicleItemDefinitionBase* _definition);
  void DeselectAllSelectorItems();
  // Builds the list one step per frame (a new request stops a build still running). A missing list is
  // empty: the list then stays hidden and `_completeAction` is not called.
  void ShowItemSelector(const DefList* _defList, SelectAction _selectAction, std::function<void()> _completeAction);
  // For a list already on screen: greys out what the body holds in another slot. Never re-enables.
  void ShowItemSelector(const DefList& _defList);
  void OnPointerDrag(PointerEventData& _e);
  // A press on the background holds the body still until it is let go.
  void OnPointerHold(bool _held);

  // The screen is being left: a body that is not owned gives way to the last owned one.
  void KeepOwnedVehicleSelected();

  // Re-initialises the list entry showing `_definition` (its units or level changed).
  void CheckAndReinit(VehicleItemDefinitionBase* _definition);
  // The chosen body's loadout as saved, read again (dropping any preview).
  void ReloadSelectedVehicle();
  // The loadout as it was last read from the store, without the preview the panel adds.
  const VehicleData& savedLoadout() const { return savedLoadout_; }
  const std::vector<Ref<ItemSelectorItem>>& selectorItems() const { return entries_; }
  bool listBuilding() const { return listRoutine_.running(); }

 private:
  Routine ItemSelectorCR(const DefList* _defList, SelectAction _selectAction, std::function<void()> _completeAction);
  void SelectVehicle(int index);
  void ScaleSlotItems();

  DefList bodyList_;  // the Cars list
  std::vector<Ref<ItemSelectorItem>> entries_;
  RoutineHandle listRoutine_;
  VehicleData savedLoadout_;
  int lastOwnedVehicleIndex_ = 0;
  bool started_ = false;
  bool held_ = false;
  float sinceDrag_ = 1e9f;
};

}  // namespace ih
