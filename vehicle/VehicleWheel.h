#pragma once
// A ray-cast wheel: every physics step it casts one suspension ray and, on ground contact, pushes the
// vehicle's body at the wheel with a spring-damper force along its up axis, a sideways grip force and,
// on driven wheels, the drive force of the vehicle's power curve. It also lifts and spins its visual,
// shows a brake marker while the vehicle is held, and leaves a trail while grounded.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace ih {

class TrailRenderer;
class Vehicle;
class VehicleItemDefinitionBase;

class VehicleWheel : public Behaviour {
 public:
  Ref<Vehicle> ownerVehicle;  // set by the vehicle at start
  Ref<GameObject> wheelVisual;
  Ref<GameObject> breakSceneObject;  // shown while braked
  Ref<TrailRenderer> trail;          // optional
  float suspensionRestDistance = 0.3f;  // also the ray's length
  float suspensionSpringStrength = 0.f;
  float suspensionSpringDamper = 0.f;
  float tireGripFactor = 0.5f;  // share of the sideways velocity taken away per step
  float tireMass = 5.f;         // turns that velocity change into a force
  bool isEngine = false;
  bool isSteer = false;
  int rotateDirection = 1;  // a mirrored visual spins the other way

  bool WheelBreak() const { return mWheelBreak; }
  // While set the wheel applies no force at all; the marker shows it.
  void set_WheelBreak(bool value);
  bool IsGrounded() const { return mIsGrounded; }
  void set_IsGrounded(bool value);

  void Start() override;

  // One physics step; the vehicle calls it for each wheel after turning the steered ones.
  void UpdatePhysx();

  // Fits a wheel item: its model replaces the visual's children, its properties tune this wheel.
  void Change(VehicleItemDefinitionBase* _definition);

  // Property operations.
  void SetWheelGrip(float v) { tireGripFactor = isSteer ? v : v * 0.5f; }
  void SetWheelDamage(float v) { (void)v; }

 private:
  bool mWheelBreak = false;
  bool mIsGrounded = false;
};

}  // namespace ih
