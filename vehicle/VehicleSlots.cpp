/*
 * Builds the items of a vehicle's loadout onto its body. Refresh goes through the slot containers,
 * clears each attach point, generates the item that vehicleData holds for that slot and pushes the
 * item's properties into the new component. It reads only resolved items, so the loadout must be
 * loaded before it runs. Skill items are also tied to the on-screen buttons when the vehicle is
 * driven by them.
 */
#include "vehicle/VehicleSlots.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "equipment/VehicleItemBase.h"
#include "game/GameSounds.h"
#include "game/Tutorial.h"
#include "game/VehicleItemDefinition.h"
#include "vehicle/Vehicle.h"
#include "vehicle/VehicleJoystick.h"

namespace ih {

IH_RECORD(SlotContainer) {
  t.Field("slotType", &SlotContainer::slotType);
  t.Field("attachPoint", &SlotContainer::attachPoint);
}

IH_COMPONENT(VehicleSlots, Behaviour) {
  t.Field("slotContainers", &VehicleSlots::slotContainers);
  t.Method("Refresh", &VehicleSlots::Refresh);
}

namespace {

const char* SlotName(VehicleSlotType s) {
  switch (s) {
    case VehicleSlotType::None: return "None";
    case VehicleSlotType::Body: return "Body";
    case VehicleSlotType::Wheel: return "Wheel";
    case VehicleSlotType::Bullbar: return "Bullbar";
    case VehicleSlotType::Boost: return "Boost";
    case VehicleSlotType::Sides: return "Sides";
    case VehicleSlotType::Rear: return "Rear";
    case VehicleSlotType::Top: return "Top";
    case VehicleSlotType::Skill1: return "Skill1";
    case VehicleSlotType::Skill2: return "Skill2";
  }
  // Reached only for a value outside the enumerators above. Without a default case, compilers can
  // warn when a new slot type is not listed.
  return "?";
}

// The old item is hidden at once, so nothing looking for items this frame finds it, and goes at the
// end of the frame.
void ClearChildren(Transform& parent) {
  // Walks a copy, so the loop stays valid if hiding or destroying a child changes the parent's own
  // list.
  for (Transform* child : std::vector<Transform*>(parent.children())) {
    child->gameObject().SetActive(false);
    Destroy(&child->gameObject());
  }
}

}  // namespace

void VehicleSlots::Refresh() {
  Vehicle* vehicle = GetComponentInParent<Vehicle>(true);
  if (!vehicle) {
    Log::Error(Str("VehicleSlots on '", gameObject().name(), "' is not on a vehicle; nothing to build"));
    return;
  }
  // Null for any other kind of joystick or none; such vehicles still get their items, just no
  // skill buttons.
  auto* joystick = dynamic_cast<VehicleJoystick*>(vehicle->joystick.get());

  for (const SlotContainer& container : slotContainers) {
    // Cleared before the item is looked up, so a slot that has become empty loses its old item
    // too.
    if (container.attachPoint) ClearChildren(*container.attachPoint);

    VehicleItemDefinitionBase* item = vehicle->vehicleData.ItemIn(container.slotType);
    if (!item) continue;

    // Wheels go through the vehicle and need no attach point. Being handled ahead of the tutorial
    // check, they are changed during the tutorial as well.
    if (container.slotType == VehicleSlotType::Wheel) {
      vehicle->ChangeWheels(item);
      continue;
    }
    if (Tutorial::IsActive && container.slotType != VehicleSlotType::Boost) continue;
    if (!container.attachPoint) {
      Log::Error(Str("'", vehicle->gameObject().name(), "': the ", SlotName(container.slotType),
                     " slot has no attachPoint, so '", item->name(), "' is not built"));
      continue;
    }
    GameObject* made = item->Generate(container.attachPoint.get());
    if (!made) continue;
    auto* component = made->GetComponent<VehicleItemBase>();
    if (!component) {
      Log::Error(Str(item->assetPath(), ": the itemTemplate '", made->name(), "' has no VehicleItemBase"));
      continue;
    }
    item->PushProperties(component);
    if (!joystick) continue;
    // The button may keep this listener after a later Refresh has destroyed the item, so the
    // closure holds a Ref and tests it on each call instead of keeping a raw pointer.
    Ref<VehicleItemBase> listener(component);
    auto forward = [listener](JoystickSkillButtonState state) {
      if (!listener) return;
      if (state == JoystickSkillButtonState::DurationStart)
        GameSounds::Play(listener->activationSound(), listener->transform().position());
      listener->StateListener(state);
    };
    if (container.slotType == VehicleSlotType::Skill1) joystick->SetSkill1(item, forward);
    if (container.slotType == VehicleSlotType::Skill2) joystick->SetSkill2(item, forward);
  }
}

}  // namespace ih
