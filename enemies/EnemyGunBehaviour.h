#pragma once
// A foot soldier's hand-held weapon. The weapon only asks for a shot; the soldier's firing animation
// then calls FireFromAnim at the moment the shot leaves, so the bullet and the animation agree.
#include <string>

#include "enemies/EnemyBehaviourBase.h"
#include "engine/core/Transform.h"

namespace ih {

class EnemyCharacter;
class EnemyWeaponBase;

class EnemyGunBehaviour : public EnemyBehaviourBase {
 public:
  static constexpr int kFireLayer = 1;

  Ref<EnemyWeaponBase> weaponTemplate;
  Ref<Transform> attachPoint;  // the weapon is made under it
  bool useSecondLayerForFireAnim = true;
  std::string fireTriggerName;
  Ref<EnemyCharacter> enemyCharacterOwner;
  Ref<EnemyWeaponBase> attachedWeapon;

  void Init() override;
  void SetActivateState(bool _state) override;
  void UpdateBehaviour() override;
  void SelfDestroy() override;
  // The firing animation's event.
  void FireFromAnim();
  // The weapon's fire listener: plays the firing animation.
  void FireEventFromWeapon();
};

}  // namespace ih
