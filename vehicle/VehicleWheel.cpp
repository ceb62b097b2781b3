/*
 * Casts one wheel's suspension ray, turns the result into forces on the vehicle's body, and fits
 * wheel items. Stick, gear, top speed and power curve come from the owning vehicle, so a step
 * without a vehicle or body does nothing. The brake flag decides whether a step applies forces,
 * and each finished step records ground contact, which also switches the trail. Fitting an item
 * swaps the model first, then lets its properties tune the wheel.
 */
#include "vehicle/VehicleWheel.h"

#include <cmath>
#include <vector>

#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/TrailRenderer.h"
#include "game/VehicleItemDefinition.h"
#include "vehicle/JoystickBase.h"
#include "vehicle/Vehicle.h"

namespace ih {

IH_COMPONENT(VehicleWheel, Behaviour) {
  t.Field("ownerVehicle", &VehicleWheel::ownerVehicle);
  t.Field("wheelVisual", &VehicleWheel::wheelVisual);
  t.Field("breakSceneObject", &VehicleWheel::breakSceneObject);
  t.Field("trail", &VehicleWheel::trail);
  t.Field("suspensionRestDistance", &VehicleWheel::suspensionRestDistance);
  t.Field("suspensionSpringStrength", &VehicleWheel::suspensionSpringStrength);
  t.Field("suspensionSpringDamper", &VehicleWheel::suspensionSpringDamper);
  t.Field("tireGripFactor", &VehicleWheel::tireGripFactor);
  t.Field("tireMass", &VehicleWheel::tireMass);
  t.Field("isEngine", &VehicleWheel::isEngine);
  t.Field("isSteer", &VehicleWheel::isSteer);
  t.Field("rotateDirection", &VehicleWheel::rotateDirection);
  t.Method("SetWheelGrip", &VehicleWheel::SetWheelGrip);
  t.Method("SetWheelDamage", &VehicleWheel::SetWheelDamage);
}

namespace {
// Both factors apply per step, not per second: in gear 1 a point speed of 10 turns the visual by
// about 32 degrees each step.
constexpr float kGroundSpin = 10.f / 3.14f;  // degrees per unit of point speed
constexpr float kAirSpin = 100.f / 3.14f;    // degrees per unit of stick
}  // namespace

void VehicleWheel::set_WheelBreak(bool value) {
  mWheelBreak = value;
  if (breakSceneObject) breakSceneObject->SetActive(value);
}

void VehicleWheel::set_IsGrounded(bool value) {
  mIsGrounded = value;
  if (trail) trail->emitting = value;
}

void VehicleWheel::Start() {
  // A visual yawed by 0 gets 1, one yawed by 180 gets -1; without a visual the field keeps its
  // value.
  if (wheelVisual) rotateDirection = wheelVisual->transform().localEulerAngles().y < 90.f ? 1 : -1;
}

void VehicleWheel::UpdatePhysx() {
  Vehicle* vehicle = ownerVehicle.get();
  Rigidbody* body = vehicle ? vehicle->rBody.get() : nullptr;
  if (!body) return;
  JoystickBase* joystick = vehicle->joystick.get();
  const float gear = joystick ? static_cast<float>(joystick->gear()) : 0.f;
  const Transform& self = transform();
  const Vector3 origin = self.position();
  const Quaternion rotation = self.rotation();
  const Vector3 up = rotation * Vector3::up();

  RaycastHit hit;
  if (Physics::Raycast(origin, -up, hit, suspensionRestDistance)) {
    const Vector3 v = body->GetPointVelocity(origin);
    // Compression of the spring: a hit at 0.2 on a 0.3 ray gives 0.1, and full extension gives 0.
    const float offset = suspensionRestDistance - hit.distance;

    // Spring: the visual follows the ground even while braked.
    if (wheelVisual) {
      Transform& visual = wheelVisual->transform();
      visual.set_localPosition({visual.localPosition().x, offset, 0.f});
    }
    // A braked wheel carries no weight, so the car comes down on its hull.
    if (!mWheelBreak) {
      body->AddForceAtPosition(up * (offset * suspensionSpringStrength - Vector3::Dot(v, up) * suspensionSpringDamper),
                               origin);
      // Grip: takes away the share of the sideways slide; `right` turns with the steering.
      const Vector3 right = rotation * Vector3::right();
      const float dt = Time::fixedDeltaTime();
      // Dividing by the step's length turns the velocity change into a force: grip 0.5, mass 5,
      // slide 2 and a 0.02 s step give 5 * (-1 / 0.02) = -250.
      body->AddForceAtPosition(right * (tireMass * (-tireGripFactor * Vector3::Dot(v, right) / dt)), origin);
      if (isEngine) {
        const float along = std::fabs(Vector3::Dot(vehicle->transform().forward(), body->velocity()));
        // The absolute speed lets reverse use the same curve; a top speed of 0 reads its end
        // instead of dividing by zero.
        const float ratio = vehicle->topSpeed > 0.f ? Mathf::Clamp(along / vehicle->topSpeed, 0.f, 1.f) : 1.f;
        const float drive =
            vehicle->accelerationConstant * vehicle->powerCurve.Evaluate(ratio) * vehicle->joystickMagnitude() * gear;
        body->AddForceAtPosition(rotation * Vector3::forward() * drive, origin);
      }
    }
    // Speed has no sign, so the gear gives the direction, and gear 0 stops the spin.
    if (wheelVisual) wheelVisual->transform().Rotate({v.magnitude() * (rotateDirection * gear) * kGroundSpin, 0.f, 0.f});
    set_IsGrounded(true);
  } else {
    const float magnitude = vehicle->joystickMagnitude();
    if (magnitude > 0.1f && wheelVisual)
      wheelVisual->transform().Rotate({magnitude * (rotateDirection * gear) * kAirSpin, 0.f, 0.f});
    set_IsGrounded(false);
  }
}

void VehicleWheel::Change(VehicleItemDefinitionBase* _definition) {
  if (!_definition) return;
  if (wheelVisual) {
    // Loops over a copy, since removing children may change the list; deactivating hides the old
    // model at once.
    for (Transform* child : std::vector<Transform*>(wheelVisual->transform().children())) {
      child->gameObject().SetActive(false);
      Destroy(&child->gameObject());
    }
    _definition->Generate(&wheelVisual->transform());
  } else {
    // Nothing to show the model on; the properties still take the item's upgrade level.
    _definition->BindProperties();
  }
  _definition->PushProperties(this);
}

}  // namespace ih
