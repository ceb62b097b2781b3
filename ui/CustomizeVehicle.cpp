/*
 * Runs the vehicle customisation screen: it puts a live copy of each body on a stand of its own
 * and shows a list of bodies or slot items to pick from. Choosing a category or slot leads through
 * Refresh to ItemSelectorCR, which rebuilds the list over several frames and then calls a
 * completion action that selects a default entry. Picking a body stores its index and switches
 * stands, while picking a slot item only updates the highlight, lock icon and detail panel.
 * bodyList_ and vehicles share the library's order, so one index serves both and the stored
 * selection.
 */
#include "ui/CustomizeVehicle.h"

#include <algorithm>

#include "arcade/base/TransformExtensions.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/math/Random.h"
#include "engine/reflect/Instantiate.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTweens.h"
#include "game/CurrentGame.h"
#include "game/GameLibrary.h"
#include "game/VehicleItemDefinition.h"
#include "ui/CategoryItem.h"
#include "ui/ItemDetailPanel.h"
#include "ui/ItemSelectorItem.h"
#include "ui/ShopLayout.h"
#include "ui/VehicleSlotItem.h"
#include "ui/VehicleStand.h"
#include "vehicle/JoystickBase.h"
#include "vehicle/Vehicle.h"
#include "vehicle/VehicleSlots.h"

namespace ih {

IH_COMPONENT(CustomizeVehicle, Behaviour) {
  t.Field("itemSelector", &CustomizeVehicle::itemSelector);
  t.Field("itemSelectorContents", &CustomizeVehicle::itemSelectorContents);
  t.Field("itemSelectorItemTemplate", &CustomizeVehicle::itemSelectorItemTemplate);
  t.Field("entrySpacing", &CustomizeVehicle::entrySpacing);
  t.Field("itemDetailPanel", &CustomizeVehicle::itemDetailPanel);
  t.Field("vehicleStandTemplate", &CustomizeVehicle::vehicleStandTemplate);
  t.Field("lockedIcon", &CustomizeVehicle::lockedIcon);
  t.Field("idleTurnSpeed", &CustomizeVehicle::idleTurnSpeed);
  t.Method("Refresh", &CustomizeVehicle::Refresh);
}

namespace {

void SlideList(RectTransform* list, float y, float seconds, Tween& out) {
  // A slide cut short by a newer list must end first, or two tweens would pull the same position.
  // Only y changes; x stays where it is.
  Tweens::Kill(list);
  out = Tweens::AnchoredMove(list, {list->anchoredPosition().x, y}, seconds).SetUpdate(true);
}

}  // namespace

// ---- first frame -------------------------------------------------------------------------------------

void CustomizeVehicle::Start() {
  categoryItems.clear();
  for (CategoryItem* c : GetComponentsInChildren<CategoryItem>()) categoryItems.emplace_back(c);
  slotItems.clear();
  for (VehicleSlotItem* s : GetComponentsInChildren<VehicleSlotItem>()) slotItems.emplace_back(s);

  GameLibrary* library = GameLibrary::Instance();
  bodyList_.clear();
  vehicles.clear();
  if (library) {
    for (size_t k = 0; k < library->vehicleBodyDefinitions.size(); ++k) {
      VehicleBodyDefinition* body = library->vehicleBodyDefinitions[k].get();
      // Both lists grow before any of the checks that skip a body, which keeps their indices
      // equal. If the second of three bodies cannot be built, vehicles[1] is empty and vehicles[2]
      // is still the third.
      bodyList_.emplace_back(body);
      vehicles.emplace_back();
      if (!body || !vehicleStandTemplate) continue;
      VehicleStand* stand = Instantiate(*vehicleStandTemplate, Vector3{kStandSpacing * static_cast<float>(k), 0.f, 0.f},
                                        Quaternion::identity());
      if (!stand) continue;
      // Each stand starts with its camera off; SelectVehicle turns on the one that is chosen.
      stand->SetCameraActive(false);
      GameObject* made = body->Generate(&stand->transform());
      Vehicle* vehicle = made ? made->GetComponent<Vehicle>() : nullptr;
      if (!vehicle) {
        if (made) Log::Error(Str(body->assetPath(), ": the itemTemplate '", made->name(), "' has no Vehicle"));
        continue;
      }
      // No clone suffix: the saved loadout key is made from this name, as in a level.
      made->set_name(body->itemTemplate->name());
      // A plain driver gives no input, so the body stands still with its brakes on.
      vehicle->joystick = made->AddComponent<JoystickBase>();
      vehicle->definition = body;
      vehicles.back() = vehicle;
    }
  } else if (!vehicleStandTemplate) {
    Log::Error("CustomizeVehicle: vehicleStandTemplate is not set, so no body can be shown");
  }
  started_ = true;

  // The first tab is normally Cars; starting from another category makes its click count.
  currentCategoryType = CustomVehicleCategoryType::Equipment;
  // On the first run selectedVehicle is still empty when this click reaches Refresh, so there is
  // no loadout to reload yet; SelectVehicle below loads it.
  if (!categoryItems.empty() && categoryItems.front()) categoryItems.front()->OnClick();

  int index = CurrentGame::selectedVehicleIndex();
  // A negative answer becomes 0, so this index can be cast to size_t later without wrapping.
  lastOwnedVehicleIndex_ = library ? std::max(library->OwnedBodyIndex(index), 0) : 0;
  SelectVehicle(index);
  // Brings the lock icon, the tabs and the panel in line with the stored body now, without waiting
  // for the list to finish sliding.
  if (selectedVehicle) OnVehicleSelectAction(selectedVehicle->definition.get());
}

// An index out of range, or a body that could not be built, leaves nothing selected. The previous
// stand's camera is not touched here, so a caller changing bodies has to turn it off first, as
// OnVehicleSelectAction does.
void CustomizeVehicle::SelectVehicle(int index) {
  selectedVehicle = index >= 0 && static_cast<size_t>(index) < vehicles.size() ? vehicles[index] : Ref<Vehicle>();
  if (VehicleStand* stand = selectedVehicleStand()) stand->SetCameraActive(true);
  // Its loadout as saved; this also makes and saves the defaults of a body never seen before.
  ReloadSelectedVehicle();
}

// Found through the parent, because Start generates each body under its stand's transform. Moving
// a vehicle under another parent would lose its stand and camera.
VehicleStand* CustomizeVehicle::selectedVehicleStand() const {
  if (!selectedVehicle) return nullptr;
  Transform* parent = selectedVehicle->transform().parent();
  return parent ? parent->gameObject().GetComponent<VehicleStand>() : nullptr;
}

const VehicleSlotsDefinition* CustomizeVehicle::SlotDefinition(VehicleSlotType _slotType) const {
  const VehicleBodyDefinition* body = selectedVehicle ? selectedVehicle->definition.get() : nullptr;
  return body ? body->FindSlot(_slotType) : nullptr;
}

// ---- choosing ----------------------------------------------------------------------------------------

void CustomizeVehicle::SelectCategory(CustomVehicleCategoryType _categoryType) {
  // Clicking the tab that is already open must not restart the list's slide and the slot
  // animations.
  if (_categoryType == currentCategoryType) return;
  currentCategoryType = _categoryType;
  switch (_categoryType) {
    case CustomVehicleCategoryType::Equipment: currentVehicleSlotType = VehicleSlotType::Top; break;
    case CustomVehicleCategoryType::Utility: currentVehicleSlotType = VehicleSlotType::Skill1; break;
    case CustomVehicleCategoryType::Cars: currentVehicleSlotType = VehicleSlotType::None; break;
  }
  // Forces a rebuild. Going from Equipment to Cars and back before the first slide ends would
  // otherwise find the old Top list still recorded and only update its rows in place.
  prevDefList = nullptr;
  // Tabs are matched by position, not by their own categoryType, so they must stand in the order
  // of the enum: Cars 0, Equipment 1, Utility 2.
  for (size_t i = 0; i < categoryItems.size(); ++i)
    if (categoryItems[i]) categoryItems[i]->SetColorState(static_cast<int>(i) == static_cast<int>(_categoryType));
  Refresh();
}

void CustomizeVehicle::SelectVehicleSlot(VehicleSlotType _slotType) {
  if (_slotType == currentVehicleSlotType) return;
  currentVehicleSlotType = _slotType;
  for (const Ref<VehicleSlotItem>& s : slotItems)
    if (s) s->SetSelectedState(s->slotType == _slotType);
  Refresh();
}

void CustomizeVehicle::ReloadSelectedVehicle() {
  if (!selectedVehicle) return;
  selectedVehicle->LoadVehicleData();
  // Taken straight after loading, so it holds the stored loadout and nothing that was only
  // previewed.
  savedLoadout_ = selectedVehicle->vehicleData;
}

void CustomizeVehicle::ScaleSlotItems() {
  const bool cars = currentCategoryType == CustomVehicleCategoryType::Cars;
  for (const Ref<VehicleSlotItem>& s : slotItems) {
    if (!s) continue;
    Transform& t = s->transform();
    const bool shown = !cars && s->categoryType == currentCategoryType;
    // Without this, a tween from the previous tab with a longer random delay could finish last and
    // leave the slot at the wrong size.
    Tweens::Kill(&t);
    Tweens::Scale(&t, shown ? 1.f : 0.f, kSlotScaleSeconds)
        .SetDelay(Random::Range(0.f, kSlotMaxDelay))
        .SetEase(shown ? Ease::OutBack : Ease::InBack)
        .SetUpdate(true);
  }
}

void CustomizeVehicle::Refresh() {
  // Back to the saved loadout: whatever the panel previewed goes.
  if (selectedVehicle) {
    ReloadSelectedVehicle();
    // Comes after the reload so that the slots work from the saved items, not the previewed ones.
    if (selectedVehicle->slots) selectedVehicle->slots->Refresh();
  }

  if (currentCategoryType == CustomVehicleCategoryType::Cars) {
    ScaleSlotItems();
    // The index is read when the list is ready rather than captured now, so a body picked during
    // the slide stays picked.
    ShowItemSelector(
        &bodyList_, [this](VehicleItemDefinitionBase* d) { OnVehicleSelectAction(d); },
        [this] {
          int index = CurrentGame::selectedVehicleIndex();
          if (index >= 0 && static_cast<size_t>(index) < bodyList_.size()) OnVehicleSelectAction(bodyList_[index].get());
        });
    return;
  }

  ScaleSlotItems();
  for (const Ref<VehicleSlotItem>& s : slotItems) {
    if (!s) continue;
    s->SetSelectedState(s->slotType == currentVehicleSlotType);
    s->SetSlotData(selectedVehicle ? selectedVehicle->vehicleData.Find(s->slotType) : nullptr);
  }

  const VehicleSlotsDefinition* slotDef = SlotDefinition(currentVehicleSlotType);
  // Compares the address of the list, not its contents. When this slot's list is the one last
  // built, its rows are updated where they are, with no slide and no new selection.
  if (slotDef && &slotDef->items == prevDefList && !slotDef->items.empty()) {
    ShowItemSelector(slotDef->items);
    return;
  }
  if (itemDetailPanel) itemDetailPanel->defRef = nullptr;
  // Copied for the completion action, which runs after the slide, when currentVehicleSlotType may
  // have changed. The action looks the definition up again because the body may have changed too.
  const VehicleSlotType slot = currentVehicleSlotType;
  ShowItemSelector(
      slotDef ? &slotDef->items : nullptr, [this](VehicleItemDefinitionBase* d) { OnVehicleSlotSelectAction(d); },
      [this, slot] {
        const VehicleSlotsDefinition* def = SlotDefinition(slot);
        if (!def) {
          if (itemDetailPanel) itemDetailPanel->SetVisible(false);
          return;
        }
        VehicleItemDefinitionBase* mounted = selectedVehicle ? selectedVehicle->vehicleData.ItemIn(slot) : nullptr;
        // Else the first item, passing over any the body holds in another slot (its entry is greyed).
        if (!mounted)
          for (const Ref<VehicleItemDefinitionBase>& i : def->items)
            if (i && !(selectedVehicle && selectedVehicle->vehicleData.HasItem(slot, i.get()))) {
              mounted = i.get();
              break;
            }
        // Reached when no listed item is free. With items A and B both held in other slots, A is
        // shown anyway, so the panel still has something to describe.
        if (!mounted && !def->items.empty()) mounted = def->items.front().get();
        if (mounted) OnVehicleSlotSelectAction(mounted);
      });
}

void CustomizeVehicle::OnVehicleSelectAction(VehicleItemDefinitionBase* _definition) {
  if (!_definition) return;
  if (lockedIcon) lockedIcon->SetActive(CurrentGame::unlockedLevel() < _definition->unlockAtLevel);
  currentVehicleSlotType = VehicleSlotType::None;
  for (const Ref<ItemSelectorItem>& e : entries_)
    if (e) e->SetColorState(_definition);
  // Has to run while selectedVehicle is still the old body. SelectVehicle below turns the new
  // stand's camera on, which also covers picking the same body again.
  if (VehicleStand* stand = selectedVehicleStand()) stand->SetCameraActive(false);

  auto at = std::find_if(bodyList_.begin(), bodyList_.end(),
                         [&](const Ref<VehicleItemDefinitionBase>& b) { return b.get() == _definition; });
  // A definition that is not in the list keeps the stored index.
  int index = at == bodyList_.end() ? CurrentGame::selectedVehicleIndex() : static_cast<int>(at - bodyList_.begin());
  // Stored at once, owned or not: the per-item keys follow it, so what the panel shows is this body's.
  CurrentGame::set_selectedVehicleIndex(index);
  const bool owned = _definition->Owned();
  // Moves only for owned bodies. After picking owned body 1 and then unowned body 3, the stored
  // index is 3 and this stays 1, which is where KeepOwnedVehicleSelected returns to.
  if (owned) lastOwnedVehicleIndex_ = index;
  for (const Ref<CategoryItem>& c : categoryItems)
    if (c) c->SetInteractable(owned);
  if (itemDetailPanel) itemDetailPanel->Refresh(_definition, true);

  SelectVehicle(index);
  // Last, once the stored index and the loaded loadout both belong to the new body.
  for (const Ref<ItemSelectorItem>& e : entries_)
    if (e) e->RefreshStatus();
}

// Stores nothing: the selected index and the saved loadout stay as they are, and the choice shows
// only in the lock icon, the row colours and the panel.
void CustomizeVehicle::OnVehicleSlotSelectAction(VehicleItemDefinitionBase* _definition) {
  if (!_definition) return;
  if (lockedIcon) lockedIcon->SetActive(CurrentGame::unlockedLevel() < _definition->unlockAtLevel);
  for (const Ref<ItemSelectorItem>& e : entries_)
    if (e) e->SetColorState(_definition);
  if (itemDetailPanel) itemDetailPanel->Refresh(_definition, false);
}

void CustomizeVehicle::DeselectAllSelectorItems() {
  for (const Ref<ItemSelectorItem>& e : entries_)
    if (e) e->SetColorState(false);
}

void CustomizeVehicle::CheckAndReinit(VehicleItemDefinitionBase* _definition) {
  for (const Ref<ItemSelectorItem>& e : entries_)
    if (e) e->CheckAndReinit(_definition);
}

// Does nothing before Start has run, with no body selected, or when the selected one is owned.
// Otherwise it goes through OnVehicleSelectAction, so the stored index, camera, tabs and panel all
// move back together.
void CustomizeVehicle::KeepOwnedVehicleSelected() {
  if (!started_ || !selectedVehicle || !selectedVehicle->definition) return;
  if (selectedVehicle->definition->Owned()) return;
  if (static_cast<size_t>(lastOwnedVehicleIndex_) >= bodyList_.size()) return;
  Log::Info(Str("shop: ", selectedVehicle->definition->name(), " is not owned; back to ",
                bodyList_[lastOwnedVehicleIndex_]->name()));
  OnVehicleSelectAction(bodyList_[lastOwnedVehicleIndex_].get());
}

// ---- the list ----------------------------------------------------------------------------------------

void CustomizeVehicle::ShowItemSelector(const DefList* _defList, SelectAction _selectAction,
                                        std::function<void()> _completeAction) {
  // Only one routine may rebuild entries_ at a time. One stopped during its slide out never
  // reaches its completion action, so a stale default is not selected.
  StopCoroutine(listRoutine_);
  listRoutine_ = StartCoroutine(ItemSelectorCR(_defList, std::move(_selectAction), std::move(_completeAction)));
}

void CustomizeVehicle::ShowItemSelector(const DefList& _defList) {
  // Rows and definitions are paired by position, which relies on entries_ having been built from
  // this same list in this order.
  for (size_t i = 0; i < _defList.size() && i < entries_.size(); ++i) {
    ItemSelectorItem* e = entries_[i].get();
    if (!e) continue;
    if (selectedVehicle && selectedVehicle->vehicleData.HasItem(currentVehicleSlotType, _defList[i].get()))
      e->SetInteractable(false);
    e->RefreshStatus();
  }
}

// The list is held by pointer across the waits, so it must outlive the routine; bodyList_ and a
// slot definition's items are what Refresh passes. The two actions are taken by value so that they
// live in the coroutine itself.
Routine CustomizeVehicle::ItemSelectorCR(const DefList* _defList, SelectAction _selectAction,
                                         std::function<void()> _completeAction) {
  if (itemDetailPanel) itemDetailPanel->SetVisible(false);
  Tween slide;
  if (itemSelector) {
    SlideList(itemSelector.get(), kListHiddenY, kSlideSeconds, slide);
    // The old rows are destroyed only after the list has slid out, so they do not vanish in view.
    co_await slide;
  }

  entries_.clear();
  if (itemSelectorContents) TransformExtensions::DestroyAllChildren(*itemSelectorContents);
  // With nothing to show, the list stays out, prevDefList keeps its value and the completion
  // action is not called.
  if (!_defList || _defList->empty()) co_return;

  prevDefList = _defList;
  int row = 0;
  for (const Ref<VehicleItemDefinitionBase>& d : *_defList) {
    if (!itemSelectorItemTemplate || !itemSelectorContents) break;
    ItemSelectorItem* e = Instantiate(*itemSelectorItemTemplate, itemSelectorContents.get());
    if (!e) continue;
    // The row number advances only for entries that were made, so a failed one leaves no gap.
    StackRow(e, row++, entrySpacing);
    entries_.emplace_back(e);
    e->Init(d.get(), _selectAction);
    // An item is mounted in one slot at a time.
    if (selectedVehicle && selectedVehicle->vehicleData.HasItem(currentVehicleSlotType, d.get()))
      e->SetInteractable(false);
  }
  // Needs entries_ filled, since the selection colours the rows, and runs before the slide in so
  // the list arrives with its default already marked.
  if (_completeAction) _completeAction();

  if (itemSelector) {
    SlideList(itemSelector.get(), kListShownY, kSlideSeconds, slide);
    co_await slide;
  }
}

// ---- turning the body --------------------------------------------------------------------------------

void CustomizeVehicle::OnPointerDrag(PointerEventData& _e) {
  sinceDrag_ = 0.f;
  if (!selectedVehicle) return;
  selectedVehicle->transform().Rotate(Vector3::up(), kTurnPerPixel * _e.delta.x, true);
}

void CustomizeVehicle::OnPointerHold(bool _held) {
  held_ = _held;
  // Reset on release as well as on press, so the idle turn waits its full delay after the player
  // lets go.
  sinceDrag_ = 0.f;
}

void CustomizeVehicle::Update() {
  if (held_ || idleTurnSpeed == 0.f || !selectedVehicle) return;
  const float dt = Time::unscaledDeltaTime();
  // Time counts only while the body is not held, and in unscaled seconds, so the idle turn goes on
  // when the game's time scale is 0.
  sinceDrag_ += dt;
  if (sinceDrag_ < kIdleTurnDelay) return;
  selectedVehicle->transform().Rotate(Vector3::up(), idleTurnSpeed * dt, true);
}

}  // namespace ih
