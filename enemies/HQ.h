#pragma once
// The headquarters the player defends. At the start of a level it builds its turrets and wall groups
// from slot definitions, pushing each definition's properties into the new defence by name. The
// defences register themselves in its lists, which are what enemies pick their targets from. Its death
// loses the level.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/HQItemDefinition.h"
#include "vehicle/Warrior.h"

namespace ih {

class Health;

class HQ : public Warrior {
 public:
  Ref<GameObject> visuals;  // hidden and destroyed at death
  std::vector<HQSlotDefinition> turretDefinitions;
  std::vector<HQSlotDefinition> wallGroupDefinitions;  // built after every turret
  Ref<Health> health;                                  // found at start
  std::vector<Ref<Transform>> walls;                   // every living wall
  std::vector<Ref<Transform>> turrets;                 // every living turret
  bool isDead = false;

  void Awake() override;
  // The start step: health routed and filled, then the turret slots, then the wall-group slots.
  void Start() override;
  virtual void Die(Vector3 _velocity);
  virtual void SelfDestroy();
  virtual void HealthListener(Vector3 _hitVelocity, bool _dead);

  void SetHealth(float _value);
  void SetRepair(float _value);

 private:
  // Makes the slot's defence and pushes its properties into `T` on it; null without one.
  template <typename T>
  T* BuildSlot(const HQSlotDefinition& slot, const char* kind);
};

}  // namespace ih
