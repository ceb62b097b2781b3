#pragma once
// The arrow around the player's vehicle that points at a target (the tutorial's next waypoint). It
// follows the vehicle, pops in while the target is far and shrinks away once the vehicle is close.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace ih {

class VehicleArrow : public Behaviour {
 public:
  static constexpr float kHideDistance = 10.f;  // horizontal distance to the target below which it hides
  static constexpr float kPopSeconds = 0.2f;

  Ref<Transform> target;
  Ref<GameObject> arrowObject;  // the visual

  bool state() const { return state_; }  // shown
  // Shows the arrow for a target, hides it for none.
  void SetTarget(Transform* _target);

  void Start() override;
  void Update() override;

 private:
  void SetState(bool s);
  bool state_ = false;
};

}  // namespace ih
