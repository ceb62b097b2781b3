/*
 * Carries a turret from setup to death. The reflected setters write their values into the Health
 * and the guns, both looked up on demand, so they do not depend on Start having run. Start adds
 * the transform to the headquarters' turret list and arms the guns. Damage comes back through the
 * Health callback into HealthListener, and a lethal hit runs Die, which undoes both steps of Start
 * before destroying the object.
 */
#include "enemies/Turret.h"

#include <algorithm>

#include "enemies/HQ.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Renderer.h"
#include "equipment/MachineGun.h"
#include "game/Lazy.h"
#include "game/ParticleManager.h"
#include "vehicle/Health.h"

namespace ih {

IH_COMPONENT(Turret, Warrior) {
  t.Method("SetHealth", &Turret::SetHealth);
  t.Method("SetFireRate", &Turret::SetFireRate);
  t.Method("SetRange", &Turret::SetRange);
  t.Method("SetDamage", &Turret::SetDamage);
}

const std::vector<Ref<MachineGun>>& Turret::items() {
  // A flag rather than an empty check, so a turret without guns is searched only once; guns added
  // after that are not picked up.
  if (!itemsCollected_) {
    for (MachineGun* gun : GetComponentsInChildren<MachineGun>(true)) mItems.emplace_back(gun);
    itemsCollected_ = true;
  }
  return mItems;
}

Health* Turret::health() {
  if (!mHealth) {
    if (Health* h = GetComponent<Health>()) {
      mHealth = h;
      h->Init([this](Vector3 v, bool dead) { HealthListener(v, dead); });
    }
  }
  return mHealth.get();
}

void Turret::SetHealth(float _value) {
  if (Health* h = health()) {
    // Both values are written, so a later call also refills the turret to full.
    h->fullEnergy = _value;
    h->currentEnergy = _value;
  }
}

void Turret::SetFireRate(float _value) {
  for (const Ref<MachineGun>& gun : items())
    if (gun) gun->SetFireRate(_value);
}

void Turret::SetRange(float _value) {
  for (const Ref<MachineGun>& gun : items())
    if (gun) gun->SetRange(_value);
}

void Turret::SetDamage(float _value) {
  for (const Ref<MachineGun>& gun : items())
    if (gun) gun->SetDamage(_value);
}

void Turret::Start() {
  if (Lazy::hq) Lazy::hq->turrets.emplace_back(&transform());
  for (const Ref<MachineGun>& gun : items())
    if (gun) gun->active = true;
}

void Turret::HealthListener(Vector3 _hitVelocity, bool _dead) {
  if (_dead) Die(_hitVelocity);
}

void Turret::Die(Vector3 _velocity) {
  (void)_velocity;
  if (dead_) return;
  dead_ = true;
  // Entries are matched by the transform's address, so this runs while the transform still exists.
  if (Lazy::hq) {
    std::vector<Ref<Transform>>& list = Lazy::hq->turrets;
    Transform* self = &transform();
    std::erase_if(list, [self](const Ref<Transform>& t) { return t.get() == self; });
  }
  for (const Ref<MachineGun>& gun : items())
    if (gun) gun->active = false;
  ParticleManager::Play(ParticleType::BigExplosion, transform().position(), 0.f);
  for (MeshRenderer* r : GetComponentsInChildren<MeshRenderer>())
    if (r->enabled()) r->set_enabled(false);
  SelfDestroy();
}

void Turret::SelfDestroy() { Destroy(&gameObject()); }

}  // namespace ih
