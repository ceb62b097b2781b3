#pragma once
// A weapon a soldier or mech carries. The owner's behaviour updates it every physics step while the owner
// looks at its target; when its cooldown has run out it either asks for a shot through its fire listener
// (a soldier's firing animation then calls Fire) or fires by itself (mech weapons).
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/math/Vector.h"

namespace ih {

class EnemyBase;
class GameObject;

class EnemyWeaponBase : public Behaviour {
 public:
  // A weapon that asked for a shot waits with its cooldown here until Fire resets it.
  static constexpr float kParkedCooldown = -1000.f;
  static constexpr float kPieceUpSpeed = 5.f;
  static constexpr float kPieceSeconds = 10.f;

  bool active = false;

  // Armed, and the owner found: the nearest enemy among the weapon's object and its ancestors, whose
  // tag the shots carry so they spare the owner's side.
  virtual void Init();
  virtual void Init(std::function<void()> _fireListener);
  virtual void UpdateWeapon() {}
  // Shoots now; the cooldown starts again from 0.
  virtual void Fire(Vector3 _targetPos, Vector3 _startVelocity, const std::string& _ownerTag);
  // The owner died: the weapon's visible pieces fall off and the weapon goes.
  virtual void SelfDestroy();

  float currentCooldown() const { return cooldown; }
  EnemyBase* owner() const { return ownerEnemy.get(); }

 protected:
  // Off to the scene root with an upward kick, gone 10 s later.
  static void Fall(GameObject& piece);

  // The gate every weapon's UpdateWeapon starts with: counts the step while armed and, once more than
  // `fireRate` has passed, parks the cooldown and hands the shot to the fire listener. True when there is
  // no listener and the weapon must shoot by itself now (a shot resets the cooldown through Fire).
  bool CooldownElapsed(float fireRate);

  std::function<void()> FireListener;
  float cooldown = 0.f;
  Ref<EnemyBase> ownerEnemy;
  std::string ownerTag;
};

}  // namespace ih
