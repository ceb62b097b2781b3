#pragma once
// A level template's root component.
//
// Still to come (the level and attack waves issue): the waves and their groups, the living-enemy
// list, targeting queries, enemy death bookkeeping, collectable plans and the endless ground.
#include "engine/core/Component.h"

namespace ih {

class Level : public Behaviour {
 public:
  void Awake() override;
};

}  // namespace ih
