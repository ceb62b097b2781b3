#pragma once
// Base of an enemy's pluggable abilities (a soldier's gun, a mech's mounted weapons, the jump onto a
// vehicle). The enemy initialises them at its start, updates them every physics step while it chases
// or looks, switches them together and destroys them when it dies.
#include "engine/core/Component.h"

namespace ih {

class EnemyBehaviourBase : public Behaviour {
 public:
  bool active = false;

  virtual void Init() { active = true; }
  virtual void UpdateBehaviour() {}
  virtual void SetActivateState(bool _state) { active = _state; }
  virtual void SelfDestroy();
};

}  // namespace ih
