#pragma once
// The button that fires a skill item: it counts the units left, drains while the skill is active and
// refills during the cooldown, and tells the skill when its active time starts and ends.
#include <functional>

#include "engine/core/Component.h"
#include "engine/tween/Tween.h"
#include "vehicle/JoystickSkillButtonState.h"

namespace ih {

class Button;
class Image;
class Text;
class VehicleItemDefinitionBase;

class JoystickSkillButton : public Behaviour {
 public:
  using Listener = std::function<void(JoystickSkillButtonState)>;

  static constexpr float kDurationPerUnit = 0.2f;  // seconds active per point of "Duration"
  static constexpr float kCooldownPerUnit = 0.3f;  // seconds of refill per point below the "Cooldown" max

  Ref<Button> selfButton;
  Ref<Image> iconImage;
  Ref<Image> skillProgress;  // fill = Cooldown / 100
  Ref<Text> countText;
  Listener stateListener;  // not data: set by Init
  Ref<VehicleItemDefinitionBase> definition;
  float duration = 0.3f;  // seconds the skill stays active
  float cooldown = 3.f;   // seconds to refill

  // 0..100; the fill follows it.
  float Cooldown() const { return mCooldown; }
  void set_Cooldown(float value);

  void Init(VehicleItemDefinitionBase* _definition, Listener listener);
  // Bound to the button's click: one unit goes, the skill runs while the fill drains, then it refills.
  void Use();
  // Refills over `cooldown` seconds, or shows empty and disabled when no unit is left.
  void FillUltimate();
  // A unit was bought during the level.
  void Refresh();

  // Draining: the skill is active.
  bool draining() const { return drainTween_.IsActive(); }

 private:
  void SetInteractable(bool on);
  void ShowCount();

  float mCooldown = 0.f;
  Tween fillTween_;
  Tween drainTween_;
};

}  // namespace ih
