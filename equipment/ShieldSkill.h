#pragma once
// While it runs, the vehicle and every item on it with health of its own take no damage.
#include <vector>

#include "engine/core/GameObject.h"
#include "equipment/VehicleItemBase.h"

namespace ih {

class Health;

class ShieldSkill : public VehicleItemBase {
 public:
  Ref<GameObject> powerArea;  // shown while the shield is up

  void StateListener(JoystickSkillButtonState _state) override;
  GameSound activationSound() const override { return GameSound::SkillShield; }
  // A shield taken away while up (the car destroyed, the loadout rebuilt) lets go of what it holds.
  void OnDestroy() override;

  void SetDuration(float _value) { (void)_value; }  // the skill button reads duration and cooldown
  void SetCooldown(float _value) { (void)_value; }

  // What this shield made invulnerable and will make vulnerable again.
  const std::vector<Ref<Health>>& shielded() const { return shielded_; }

 private:
  void Raise();
  void Lower();
  void Release();

  // Kept rather than looked up again at the end: whatever rode the car when the shield went up (a
  // soldier holding on) may have left it since, and must not stay invulnerable for ever.
  std::vector<Ref<Health>> shielded_;
};

}  // namespace ih
