#pragma once
// Trigger zones that throw away what is carried when the player walks out of them: the player's stack
// (PlayerProductStackerCleaner), or the container on whatever leaves (PlayerProductContainerCleaner).
#include "engine/core/Component.h"

namespace ih {

class Collider;

class PlayerProductStackerCleaner : public Behaviour {
 public:
  void OnTriggerExit(Collider& other) override;
};

class PlayerProductContainerCleaner : public Behaviour {
 public:
  void OnTriggerExit(Collider& other) override;
};

}  // namespace ih
