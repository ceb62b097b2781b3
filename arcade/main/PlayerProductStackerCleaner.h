#pragma once
// Trigger zones that throw away what is carried when the player walks out of them: the player's stack
// (PlayerProductStackerCleaner, WallsProductStackerCleaner), or the container on whatever leaves
// (PlayerProductContainerCleaner).
#include "engine/core/Component.h"

namespace ih {

class Collider;

class PlayerProductStackerCleaner : public Behaviour {
 public:
  void OnTriggerExit(Collider& other) override;
};

// The same over a shop's whole floor: on its first frame it covers the floor of the shop above it with a
// trigger box 2 high, half a unit wider than the floor on every side.
class WallsProductStackerCleaner : public PlayerProductStackerCleaner {
 public:
  void Start() override;
};

class PlayerProductContainerCleaner : public Behaviour {
 public:
  void OnTriggerExit(Collider& other) override;
};

}  // namespace ih
