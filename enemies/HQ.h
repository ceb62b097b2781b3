#pragma once
// The headquarters the player defends; its lists of living walls and turrets are what enemies pick
// their targets from.
//
// Still to come (the headquarters issue): the turret and wall-group slots, health, death and the
// defences themselves, which add and remove their own nodes here.
#include <vector>

#include "engine/core/Transform.h"
#include "vehicle/Warrior.h"

namespace ih {

class HQ : public Warrior {
 public:
  std::vector<Ref<Transform>> walls;    // every living wall
  std::vector<Ref<Transform>> turrets;  // every living turret
  bool isDead = false;

  void Awake() override;
};

}  // namespace ih
