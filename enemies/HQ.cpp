/*
 * Builds a base's defences from slot definitions and ends the level when its health runs out.
 * Start routes health events to HealthListener, which calls Die on the deadly one; Die marks the
 * base dead, reports the lost level and removes the visuals. The isDead flag makes a second death
 * do nothing.
 */
#include "enemies/HQ.h"

#include "enemies/Turret.h"
#include "enemies/WallGroup.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Renderer.h"
#include "game/GameManager.h"
#include "game/Lazy.h"
#include "game/ParticleManager.h"
#include "vehicle/Health.h"

namespace ih {

IH_COMPONENT(HQ, Warrior) {
  t.Field("visuals", &HQ::visuals);
  t.Field("turretDefinitions", &HQ::turretDefinitions);
  t.Field("wallGroupDefinitions", &HQ::wallGroupDefinitions);
  t.Method("SetHealth", &HQ::SetHealth);
  t.Method("SetRepair", &HQ::SetRepair);
}

// Set before Start builds the defences, so Lazy::hq already points here when they are made.
void HQ::Awake() { Lazy::hq = this; }

void HQ::Start() {
  if (Health* h = GetComponent<Health>()) {
    health = h;
    h->Init([this](Vector3 v, bool dead) { HealthListener(v, dead); });
    h->currentEnergy = h->fullEnergy;
  }
  for (const HQSlotDefinition& slot : turretDefinitions) BuildSlot<Turret>(slot, "Turret");
  for (const HQSlotDefinition& slot : wallGroupDefinitions) BuildSlot<WallGroup>(slot, "WallGroup");
}

// A slot that cannot be filled yields null and the loops in Start go on with the next one.
// Properties are pushed only after the wanted component has been found on the new object.
template <typename T>
T* HQ::BuildSlot(const HQSlotDefinition& slot, const char* kind) {
  HQItemDefinition* item = slot.itemDefinition.get();
  if (!item) {
    Log::Error(Str("HQ '", gameObject().name(), "': a slot has no itemDefinition; skipped"));
    return nullptr;
  }
  GameObject* made = item->Generate(slot.parent ? slot.parent.get() : &transform());
  if (!made) return nullptr;
  T* defence = made->GetComponent<T>();
  if (!defence) {
    Log::Error(Str(item->assetPath(), ": its template has no ", kind, "; the slot stays empty"));
    return nullptr;
  }
  PushProperties(item->propertyDefinitions, defence);
  return defence;
}

// Looks up the health itself, so it also works before Start has run. Both values are set, which
// means a call during play refills the base.
void HQ::SetHealth(float _value) {
  if (!health) health = GetComponent<Health>();
  if (!health) return;
  health->fullEnergy = _value;
  health->currentEnergy = _value;
}

void HQ::SetRepair(float _value) { (void)_value; }

void HQ::HealthListener(Vector3 _hitVelocity, bool _dead) {
  if (_dead && !isDead) Die(_hitVelocity);
}

void HQ::Die(Vector3 _velocity) {
  (void)_velocity;
  if (isDead) return;
  // Set before the calls below, so a death reported again while they run returns at once.
  isDead = true;
  Log::Info("headquarters destroyed");
  if (Lazy::gameManager) Lazy::gameManager->PrepareEndLevel(false);
  ParticleManager::Play(ParticleType::BigExplosion, transform().position(), 0.f);
  if (visuals)
    for (MeshRenderer* r : visuals->GetComponentsInChildren<MeshRenderer>())
      if (r->enabled()) r->set_enabled(false);
  SelfDestroy();
}

// The component stays, so the enemies' lists and Lazy::hq remain valid for the rest of the level.
void HQ::SelfDestroy() {
  if (visuals) Destroy(visuals.get());
}

}  // namespace ih
