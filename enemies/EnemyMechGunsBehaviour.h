#pragma once
// Drives the weapons mounted on a mech: they are part of its template, have no fire listener and so
// fire by themselves while the mech stands and looks at its target.
#include <vector>

#include "enemies/EnemyBehaviourBase.h"

namespace ih {

class EnemyMech;
class EnemyWeaponBase;

class EnemyMechGunsBehaviour : public EnemyBehaviourBase {
 public:
  Ref<EnemyMech> enemyMechOwner;
  std::vector<Ref<EnemyWeaponBase>> attachedWeapons;

  void Init() override;
  void SetActivateState(bool _state) override;
  void UpdateBehaviour() override;
  void SelfDestroy() override;
};

}  // namespace ih
