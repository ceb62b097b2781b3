#pragma once
// The air strike: a ground marker slides back onto the vehicle and a salvo of rockets rains on the spot
// where it comes to rest. Presses while a marker is out are ignored, so one strike runs at a time.
#include "engine/core/GameObject.h"
#include "engine/routine/Routine.h"
#include "equipment/VehicleItemBase.h"

namespace ih {

class Bullet;

class AirStrikeSkill : public VehicleItemBase {
 public:
  static constexpr float kMarkerAhead = 20.f;  // where the marker appears, ahead of the skill
  static constexpr float kSlideSeconds = 1.f;
  static constexpr float kRocketHeight = 20.f;
  static constexpr float kBackMin = 15.f;  // rockets start this far back of the marker on x and z
  static constexpr float kBackMax = 25.f;
  static constexpr float kAimSpread = 5.f;
  static constexpr float kRocketRange = 100.f;
  static constexpr float kGapMin = 0.1f;  // seconds between rockets
  static constexpr float kGapMax = 0.3f;

  Ref<GameObject> targetProjectorTemplate;  // the ground marker
  Ref<Bullet> rocketTemplate;

  void StateListener(JoystickSkillButtonState _state) override;
  GameSound activationSound() const override { return GameSound::SkillAirStrike; }

  // Rockets per strike, from the catalogue's damage: nearest integer, halves to even.
  void SetDamage(float _value);
  void SetDamageTemp(float _addPercent);
  void SetCooldown(float _value) { (void)_value; }  // the skill button reads the cooldown

  int currentRocketCount() const { return rocketCount; }
  // The live marker; null when the skill can strike again.
  GameObject* currentTarget() const { return target.get(); }

 private:
  friend struct AirStrikeSkillAccess;
  Routine MarkerCR();
  Routine StrikeCR();

  Ref<GameObject> target;
  int rocketCount = 0;
};

}  // namespace ih
