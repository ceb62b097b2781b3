/*
 * Collects the weapons below the mech in Init, then updates them while it is active and the mech
 * is in Look. SelfDestroy takes the weapons down before removing the behaviour.
 */
#include "enemies/EnemyMechGunsBehaviour.h"

#include "enemies/EnemyMech.h"
#include "enemies/EnemyWeaponBase.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(EnemyMechGunsBehaviour, EnemyBehaviourBase) {}

void EnemyMechGunsBehaviour::Init() {
  active = true;
  enemyMechOwner = GetComponent<EnemyMech>();
  attachedWeapons.clear();
  // The argument true includes weapons on inactive objects.
  for (EnemyWeaponBase* w : GetComponentsInChildren<EnemyWeaponBase>(true)) attachedWeapons.emplace_back(w);
  for (const Ref<EnemyWeaponBase>& w : attachedWeapons)
    if (w) w->Init();
  SetActivateState(true);
}

// Only flags change here; the weapons stay visible on the mech when switched off.
void EnemyMechGunsBehaviour::SetActivateState(bool _state) {
  active = _state;
  for (const Ref<EnemyWeaponBase>& w : attachedWeapons)
    if (w) w->active = _state;
}

void EnemyMechGunsBehaviour::UpdateBehaviour() {
  if (!active || !enemyMechOwner || enemyMechOwner->state != EnemyState::Look) return;
  for (size_t i = 0; i < attachedWeapons.size(); ++i)
    if (attachedWeapons[i]) attachedWeapons[i]->UpdateWeapon();
}

// Each weapon drops its pieces while the list still refers to it; only then is the list cleared.
void EnemyMechGunsBehaviour::SelfDestroy() {
  for (const Ref<EnemyWeaponBase>& w : attachedWeapons)
    if (w) w->SelfDestroy();
  attachedWeapons.clear();
  Destroy(this);
}

}  // namespace ih
