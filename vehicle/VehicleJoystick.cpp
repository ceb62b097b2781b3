/*
 * Turns touches on the on-screen controls into joystick values and into direct calls on the
 * player's vehicle. Pressing the stick lets the vehicle go and lifting the finger holds it again,
 * while the turbo and fire buttons write the inherited `turbo` and `fire` values. Firing also
 * switches the items on the car that follow that button. The skill buttons are filled from
 * outside: VehicleSlots hands over an item and a listener for each skill slot it builds.
 */
#include "vehicle/VehicleJoystick.h"

#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "equipment/VehicleItemBase.h"
#include "game/Lazy.h"
#include "vehicle/Vehicle.h"

namespace ih {

IH_COMPONENT(VehicleJoystick, Joystick) {
  t.Field("skillButtons", &VehicleJoystick::skillButtons);
  t.Field("fireProgress", &VehicleJoystick::fireProgress);
  t.Field("turboProgress", &VehicleJoystick::turboProgress);
  t.Field("ultimateProgress", &VehicleJoystick::ultimateProgress);
  t.Field("reverseGearArea", &VehicleJoystick::reverseGearArea);
  t.Method("OnTurboButtonPointerDown", &VehicleJoystick::OnTurboButtonPointerDown);
  t.Method("OnTurboButtonPointerUp", &VehicleJoystick::OnTurboButtonPointerUp);
  t.Method("OnFireButtonPointerDown", &VehicleJoystick::OnFireButtonPointerDown);
  t.Method("OnFireButtonPointerUp", &VehicleJoystick::OnFireButtonPointerUp);
}

void VehicleJoystick::set_HasReverseGear(bool value) {
  if (reverseGearArea) reverseGearArea->SetActive(value);
  JoystickBase::set_HasReverseGear(value);
}

void VehicleJoystick::SetAngle(float _angle) {
  if (reverseGearArea) reverseGearArea->transform().set_localEulerAngles({0.f, 0.f, _angle});
}

void VehicleJoystick::Start() {
  Joystick::Start();
  // Set after Joystick::Start, so this position stands whatever the base class did with the
  // background.
  if (background) background->set_anchoredPosition(kRestPosition);
}

void VehicleJoystick::Update() {
  // A developer's shortcut. W used to fire as well; on a desktop it drives now (W/A/S/D), and Space
  // presses the fire button like every other desktop control does (app/DesktopControls).
  if (Input::GetKeyDown(KeyCode::Q)) turbo = 1.f;
  // Reacts to the key going down or up, not to its being held, so frames without Q leave a turbo
  // value set by the on-screen button alone.
  if (Input::GetKeyUp(KeyCode::Q)) turbo = 0.f;
}

void VehicleJoystick::OnPointerDown(PointerEventData& eventData) {
  // The upgrade offer and the settings popup pause with time scale 0; touching the stick resumes.
  if (Time::timeScale() < 1.f) Time::set_timeScale(1.f);
  if (Lazy::playerVehicle) Lazy::playerVehicle->set_VehicleBreak(false);
  if (background) {
    // Done before Joystick::OnPointerDown, so the base class handles the press with the stick
    // already under the finger.
    background->set_anchoredPosition(ScreenPointToAnchoredPosition(eventData.position));
    background->gameObject().SetActive(true);
  }
  if (backgroundImage) backgroundImage->set_enabled(true);
  Joystick::OnPointerDown(eventData);
}

void VehicleJoystick::OnPointerUp(PointerEventData& eventData) {
  if (background) background->set_anchoredPosition(kRestPosition);
  set_gear(0);
  // Lifting the stick finger ends the boost even while the turbo button is still held; this class
  // sets it again only on a new press of the button or Q. `fire` is left as it is.
  turbo = 0.f;
  if (Lazy::playerVehicle) Lazy::playerVehicle->set_VehicleBreak(true);
  Joystick::OnPointerUp(eventData);
}

void VehicleJoystick::SetFireItemsActive(bool on) {
  Vehicle* vehicle = Lazy::playerVehicle.get();
  if (!vehicle) return;
  // Looked up again on each press and release, so items rebuilt by VehicleSlots::Refresh need no
  // registration here.
  for (VehicleItemBase* item : vehicle->GetComponentsInChildren<VehicleItemBase>(true))
    if (item->activateWithFireButton) item->active = on;
}

void VehicleJoystick::OnFireButtonPointerDown() {
  fire = 1.f;
  SetFireItemsActive(true);
}

void VehicleJoystick::OnFireButtonPointerUp() {
  fire = 0.f;
  SetFireItemsActive(false);
}

void VehicleJoystick::SetSkill(size_t index, VehicleItemDefinitionBase* definition,
                               JoystickSkillButton::Listener listener) {
  // A layout may have fewer buttons than skills: with one entry, SetSkill2 passes index 1, 1 >= 1
  // holds, and the listener is dropped.
  if (index >= skillButtons.size() || !skillButtons[index]) return;
  JoystickSkillButton* button = skillButtons[index].get();
  button->gameObject().SetActive(true);
  button->Init(definition, std::move(listener));
}

void VehicleJoystick::SetSkill1(VehicleItemDefinitionBase* definition, JoystickSkillButton::Listener listener) {
  SetSkill(0, definition, std::move(listener));
}

void VehicleJoystick::SetSkill2(VehicleItemDefinitionBase* definition, JoystickSkillButton::Listener listener) {
  SetSkill(1, definition, std::move(listener));
}

void VehicleJoystick::SetUltimateButtonInteract(bool _state) {
  if (!ultimateProgress) return;
  if (Button* button = ultimateProgress->GetComponentInParent<Button>(true)) button->set_interactable(_state);
}

}  // namespace ih
