/*
 * Passes a shot from weapon to animation and back. While the owner is in Look, UpdateBehaviour
 * runs the weapon; its request reaches FireEventFromWeapon, which sets the animation trigger, and
 * FireFromAnim then makes the weapon fire. Init has to come first, since it finds the owner and
 * creates the weapon.
 */
#include "enemies/EnemyGunBehaviour.h"

#include "enemies/EnemyCharacter.h"
#include "enemies/EnemyWeaponBase.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/reflect/Instantiate.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/Lazy.h"
#include "vehicle/Vehicle.h"

namespace ih {

IH_COMPONENT(EnemyGunBehaviour, EnemyBehaviourBase) {
  t.Field("weaponTemplate", &EnemyGunBehaviour::weaponTemplate);
  t.Field("attachPoint", &EnemyGunBehaviour::attachPoint);
  t.Field("useSecondLayerForFireAnim", &EnemyGunBehaviour::useSecondLayerForFireAnim);
  t.Field("fireTriggerName", &EnemyGunBehaviour::fireTriggerName);
  // Registered by name so that an animation event can reach it.
  t.Method("FireFromAnim", &EnemyGunBehaviour::FireFromAnim);
  t.Method("FireEventFromWeapon", &EnemyGunBehaviour::FireEventFromWeapon);
}

// The listener captures this, so the weapon must not outlive the behaviour as a caller;
// SelfDestroy therefore takes the weapon down first. Without a template the behaviour stays
// active, and the weapon checks elsewhere make it idle.
void EnemyGunBehaviour::Init() {
  active = true;
  enemyCharacterOwner = GetComponent<EnemyCharacter>();
  if (weaponTemplate) {
    attachedWeapon = Instantiate(*weaponTemplate, attachPoint ? attachPoint.get() : &transform());
    attachedWeapon->Init([this] { FireEventFromWeapon(); });
  } else {
    Log::Error(Str("EnemyGunBehaviour on '", gameObject().name(), "': weaponTemplate is not set; it cannot shoot"));
  }
  SetActivateState(true);
}

// Switching off takes the firing layer's weight to 0 and hides the weapon, so a FireFromAnim event
// already on its way finds it inactive and does not shoot.
void EnemyGunBehaviour::SetActivateState(bool _state) {
  active = _state;
  if (useSecondLayerForFireAnim && enemyCharacterOwner && enemyCharacterOwner->animator)
    enemyCharacterOwner->animator->SetLayerWeight(kFireLayer, _state ? 1.f : 0.f);
  if (attachedWeapon) attachedWeapon->gameObject().SetActive(_state);
}

// The weapon gets no update from here during Chase, so a running soldier starts no new shot.
void EnemyGunBehaviour::UpdateBehaviour() {
  if (!active || !enemyCharacterOwner || enemyCharacterOwner->state != EnemyState::Look) return;
  if (attachedWeapon) attachedWeapon->UpdateWeapon();
}

void EnemyGunBehaviour::FireEventFromWeapon() {
  if (!Lazy::playerVehicle || !enemyCharacterOwner || !enemyCharacterOwner->animator) return;
  enemyCharacterOwner->animator->SetTrigger(fireTriggerName);
}

// The shot goes to attackTarget, which may be a wall or turret, yet a player vehicle must still
// exist. The target is read now, not when the weapon asked, so the shot uses its current position.
void EnemyGunBehaviour::FireFromAnim() {
  if (!Lazy::playerVehicle || !enemyCharacterOwner) return;
  Transform* target = enemyCharacterOwner->attackTarget.get();
  if (!target) {
    // Nothing to shoot at yet: play the animation again; the weapon stays parked until a shot.
    if (enemyCharacterOwner->animator) enemyCharacterOwner->animator->SetTrigger(fireTriggerName);
    return;
  }
  // A hidden weapon loses the shot and keeps waiting for one.
  if (!attachedWeapon || !attachedWeapon->gameObject().activeInHierarchy()) return;
  attachedWeapon->Fire(target->position(), Vector3::zero(), enemyCharacterOwner->tag());
}

void EnemyGunBehaviour::SelfDestroy() {
  if (attachedWeapon) attachedWeapon->SelfDestroy();
  attachedWeapon = nullptr;
  Destroy(this);
}

}  // namespace ih
