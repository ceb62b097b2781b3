#pragma once
// The driver interface a vehicle reads: direction, gear, turbo and fire. A plain JoystickBase gives no
// input (the shop's stand vehicles); the on-screen controls (VehicleJoystick) and the enemy AI drivers
// derive from it. The vehicle picks the gear itself at the first push of a touch; letting go resets it.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/math/Vector.h"

namespace ih {

class JoystickBase : public Behaviour {
 public:
  Ref<GameObject> buttons;  // extra buttons beside the stick; the first child is the turbo button
  Vector2 mDirection;       // each component in -1..1, length at most 1
  float fire = 0.f;         // 1 while the fire button is held
  float turbo = 0.f;        // 1 while the turbo button is held
  int mGear = 0;            // 1 forward, -1 reverse, 0 not chosen
  bool mHasReverseGear = false;

  virtual Vector2 Direction() const { return mDirection; }
  virtual void set_Direction(Vector2 value) { mDirection = value; }
  virtual int gear() const { return mGear; }
  virtual void set_gear(int value) { mGear = value; }
  virtual bool HasReverseGear() const { return mHasReverseGear; }
  virtual void set_HasReverseGear(bool value) { mHasReverseGear = value; }
  virtual void SetAngle(float _angle) { (void)_angle; }
};

}  // namespace ih
