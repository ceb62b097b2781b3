#pragma once
// The level's on-screen driving controls: a floating stick whose base jumps under the finger, the turbo
// and fire buttons, two skill buttons and the reverse zone drawn around the stick.
#include <vector>

#include "engine/core/GameObject.h"
#include "vehicle/Joystick.h"
#include "vehicle/JoystickSkillButton.h"

namespace ih {

class Image;
class VehicleItemDefinitionBase;

class VehicleJoystick : public Joystick {
 public:
  static constexpr Vector2 kRestPosition{256.f, 256.f};

  std::vector<Ref<JoystickSkillButton>> skillButtons;  // [0] serves slot Skill1, [1] slot Skill2
  Ref<Image> fireProgress;   // the fire button's fill; its parent is the fire button
  Ref<Image> turboProgress;  // the turbo reserve
  Ref<Image> ultimateProgress;
  Ref<GameObject> reverseGearArea;

  // Shows or hides the reverse zone, then stores the flag.
  void set_HasReverseGear(bool value) override;
  // Turns the reverse zone with the car: called with minus its heading every physics step.
  void SetAngle(float _angle) override;

  void Start() override;
  void Update() override;
  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;

  void OnTurboButtonPointerDown() { turbo = 1.f; }
  void OnTurboButtonPointerUp() { turbo = 0.f; }
  void OnFireButtonPointerDown();
  void OnFireButtonPointerUp();

  void SetSkill1(VehicleItemDefinitionBase* definition, JoystickSkillButton::Listener listener);
  void SetSkill2(VehicleItemDefinitionBase* definition, JoystickSkillButton::Listener listener);
  void SetUltimateButtonInteract(bool _state);

 private:
  void SetSkill(size_t index, VehicleItemDefinitionBase* definition, JoystickSkillButton::Listener listener);
  void SetFireItemsActive(bool on);
};

}  // namespace ih
