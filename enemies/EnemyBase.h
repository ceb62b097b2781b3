#pragma once
// The common part of every enemy.
//
// Still to come (the enemy base issue): EnemyType and EnemyAttackType, gold and experience drops,
// attack type, health routing, behaviours, the wave group and navigation proxy links, the 0.3 s
// targeting routine, Win, Die, SelfDestroy and the health listener.
#include "vehicle/Warrior.h"

namespace ih {

enum class EnemyState : int {
  None = 0,  // inert: before its start, while jumping onto a vehicle, after the player won
  Dead = 1,
  Chase = 2,
  Look = 3,
  Win = 4,  // the player lost
};

class EnemyBase : public Warrior {
 public:
  EnemyState state = EnemyState::None;
};

}  // namespace ih
