/*
 * Keeps an energy count, mirrors it as a fraction in an optional bar and reports hits to one
 * listener.
 */
#include "vehicle/Health.h"

#include <algorithm>

#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(Health, Behaviour) {
  t.Field("hud", &Health::hud);
  t.Field("fullEnergy", &Health::fullEnergy);
  t.Field("currentEnergy", &Health::currentEnergy);
  t.Field("invulnerable", &Health::invulnerable);
  t.Method("Heal", &Health::Heal);
}

void Health::Init(Listener _listener) {
  listener = std::move(_listener);
  currentEnergy = fullEnergy;
}

// The energy and bar change before the listener runs, so it reads the new value. Reaching exactly
// 0 counts as dead. While invulnerable, the listener hears nothing either.
void Health::Hit(Vector3 _hitVelocity, float _damage) {
  if (invulnerable) return;
  currentEnergy -= _damage;
  UpdateHud();
  if (listener) listener(_hitVelocity, currentEnergy <= 0.f);
}

void Health::Heal(float _amount) {
  currentEnergy = std::min(currentEnergy + _amount, fullEnergy);
  UpdateHud();
}

void Health::UpdateHud() {
  // A full energy of 0 would put NaN into the bar; show it empty instead.
  if (hud) hud->fillAmount = fullEnergy > 0.f ? currentEnergy / fullEnergy : 0.f;
}

}  // namespace ih
