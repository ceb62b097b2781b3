#pragma once
// The energy of a combatant. Every hit goes through Hit; what a hit does beyond lowering the energy
// (flash, falling parts, death) is the owner's listener's business.
#include <functional>

#include "engine/core/Component.h"
#include "engine/math/Vector.h"
#include "engine/ui/Image.h"

namespace ih {

class Health : public Behaviour {
 public:
  using Listener = std::function<void(Vector3 _hitVelocity, bool _dead)>;

  Ref<Image> hud;  // optional fill bar
  float fullEnergy = 1.f;
  float currentEnergy = 0.f;  // may go below 0
  bool invulnerable = false;
  Listener listener;  // set by Init; not data

  // Stores the listener and fills the energy.
  void Init(Listener _listener);
  // No clamping and no check for an earlier death: a dead combatant's listener hears every further hit.
  void Hit(Vector3 _hitVelocity, float _damage);
  // Up to full energy; the listener is not told.
  void Heal(float _amount);

 private:
  void UpdateHud();
};

}  // namespace ih
