/*
 * Runs a skill button's cycle on one charge value from 0 to 100. Init reads the timings from the
 * definition and starts a refill; a full charge enables the button; Use starts the drain, whose
 * end starts the next refill. The two tweens write the same charge, so they must not run together:
 * FillUltimate backs off during a drain and kills an older refill.
 */
#include "vehicle/JoystickSkillButton.h"

#include <algorithm>
#include <string>

#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/VehicleItemDefinition.h"

namespace ih {

IH_ENUM(JoystickSkillButtonState, {{"None", 0}, {"DurationStart", 1}, {"DurationEnd", 2}});

IH_COMPONENT(JoystickSkillButton, Behaviour) {
  t.Field("selfButton", &JoystickSkillButton::selfButton);
  t.Field("iconImage", &JoystickSkillButton::iconImage);
  t.Field("skillProgress", &JoystickSkillButton::skillProgress);
  t.Field("countText", &JoystickSkillButton::countText);
  t.Field("definition", &JoystickSkillButton::definition);
  t.Field("duration", &JoystickSkillButton::duration);
  t.Field("cooldown", &JoystickSkillButton::cooldown);
  t.Method("Use", &JoystickSkillButton::Use);
  t.Method("FillUltimate", &JoystickSkillButton::FillUltimate);
  t.Method("Refresh", &JoystickSkillButton::Refresh);
}

void JoystickSkillButton::set_Cooldown(float value) {
  mCooldown = value;
  if (skillProgress) skillProgress->fillAmount = value / 100.f;
}

void JoystickSkillButton::SetInteractable(bool on) {
  if (selfButton) selfButton->set_interactable(on);
}

void JoystickSkillButton::ShowCount() {
  // An unbought skill is saved as -1 units; the player has none.
  if (countText && definition) countText->set_text(std::to_string(std::max(definition->OwnedCount(), 0)));
}

void JoystickSkillButton::Init(VehicleItemDefinitionBase* _definition, Listener listener) {
  definition = _definition;
  stateListener = std::move(listener);
  ShowCount();
  if (iconImage && definition) iconImage->sprite = definition->icon;
  if (definition) {
    // Properties are matched by title; one that is missing leaves its time as it was. A Duration
    // of 20 gives 4 s. Cooldown counts down from its max: 40 of 50 leaves 10 points, or 3 s, so a
    // higher value refills faster.
    for (const VehicleItemPropertyDefinition& p : definition->propertyDefinitions) {
      if (p.title == "Duration") duration = p.CurrentValue() * kDurationPerUnit;
      if (p.title == "Cooldown") cooldown = (p.max - p.CurrentValue()) * kCooldownPerUnit;
    }
  }
  // Comes last because the refill takes its length from the cooldown read above.
  FillUltimate();
}

void JoystickSkillButton::FillUltimate() {
  // While the skill is active the drain's end refills; a second refill now would fight it.
  if (draining()) return;
  // Refilling restarts from 0, so a refill still running must stop writing the charge first.
  fillTween_.Kill();
  // Covers both a used-up skill (0) and one never bought (-1).
  if (!definition || definition->OwnedCount() <= 0) {
    set_Cooldown(0.f);
    SetInteractable(false);
    return;
  }
  SetInteractable(false);
  set_Cooldown(0.f);
  fillTween_ = Tweens::To(
                   this, [this] { return mCooldown; }, [this](float v) { set_Cooldown(v); }, 100.f, cooldown)
                   .SetEase(Ease::Linear)
                   .OnComplete([this] { SetInteractable(true); });
}

void JoystickSkillButton::Use() {
  if (definition) {
    definition->set_OwnedCount(definition->OwnedCount() - 1);
    ShowCount();
  }
  if (mCooldown < 100.f) return;
  SetInteractable(false);
  if (stateListener) stateListener(JoystickSkillButtonState::DurationStart);
  // Falls evenly from full: with a duration of 4 s, the charge is 75 after 1 s. Taking the last
  // unit does not shorten this; FillUltimate finds none left only at the end.
  drainTween_ = Tweens::To(
                    this, [this] { return mCooldown; }, [this](float v) { set_Cooldown(v); }, 0.f, duration)
                    .SetEase(Ease::Linear)
                    .OnComplete([this] {
                      // Cleared first so that draining() is false by the time FillUltimate asks;
                      // otherwise it could return early and the button would stay empty.
                      drainTween_ = Tween();
                      if (stateListener) stateListener(JoystickSkillButtonState::DurationEnd);
                      FillUltimate();
                    });
}

// During a drain only the number changes; the refill at the drain's end then sees the new count.
void JoystickSkillButton::Refresh() {
  ShowCount();
  FillUltimate();
}

}  // namespace ih
