#pragma once
// The idle-arcade figure: walks where the on-screen stick points (up on the stick is away from the
// camera), speeding up and slowing down at `acceleration`, and carries the product stack on its object.
// With `permanentPosition` it starts where it was when the app last lost focus.
#include "arcade/base/ProductContainerSequencerBase.h"
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/math/Vector.h"
#include "engine/physics/Rigidbody.h"
#include "vehicle/JoystickBase.h"

namespace ih {

// The saved position, as {"x":…,"y":…,"z":…}.
struct PlayerPositionSaveData {
  float x = -10, y = 0, z = 0;
};

class Player : public Behaviour, public IStacker {
 public:
  static constexpr const char* kPositionKey = "PlayerPosition";

  Ref<Animator> animator;
  Ref<Rigidbody> rbody;
  Ref<JoystickBase> joystick;
  bool permanentPosition = false;
  float speed = 4;  // units per second at full stick
  float currentSpeed = 0;
  float acceleration = 3;  // units per second, per second, up and down
  // Set once the stick reads longer than 1. The on-screen stick stops at length 1, so with it the flag stays
  // false; nothing in the framework reads it.
  bool canInteract = false;

  float Angle() const { return angle; }

  // Read and written in the store at each use; (-10, 0, 0) until first written. A stored text that is
  // not a position reads as the default, with a warning.
  virtual Vector3 permanetPosition() const;
  virtual void set_permanetPosition(Vector3 value);

  void Awake() override;
  void Start() override;
  void OnApplicationFocus(bool focused) override;
  void Update() override;
  // The carrying pose (animation layer 1) is on while the stack holds anything.
  void SetStackState(ProductContainerBase* container) override;

 private:
  float angle = 0;  // stick direction in degrees, counter-clockwise from the stick's right
};

}  // namespace ih
