#pragma once
// What a build site switches when it is built. None of them animates.
#include <vector>

#include "arcade/base/ActivatorBase.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"

namespace ih {

// Colliders on when built (a wall that closes, a floor that opens).
class ColliderActivator : public ActivatorBase {
 public:
  std::vector<Ref<Collider>> colliders;
  void Activate(bool state, bool animate) override;
  void Prepare(bool state) override;
};

// Objects shown when built.
class SceneObjectActivator : public ActivatorBase {
 public:
  std::vector<Ref<GameObject>> objects;
  void Activate(bool state, bool animate) override;
  void Prepare(bool state) override;
};

// Swaps two sets: `deactivateObjects` stand before building, `activateObjects` after, whatever `state`.
class SceneObjectActivationController : public ActivatorBase {
 public:
  std::vector<Ref<GameObject>> activateObjects;
  std::vector<Ref<GameObject>> deactivateObjects;
  void Activate(bool state, bool animate) override;
  void Prepare(bool state) override;
};

}  // namespace ih
