/*
 * Keeps an arrow at the player's vehicle, turned towards a target. SetTarget stores the target,
 * and Update then decides each frame whether it is far enough away to show. Both go through
 * SetState, which starts a scale tween only when the state changes.
 */
#include "vehicle/VehicleArrow.h"

#include <cmath>

#include "arcade/base/VectorExtensions.h"
#include "engine/math/Quaternion.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/tween/Tween.h"
#include "game/Lazy.h"
#include "vehicle/Vehicle.h"

namespace ih {

IH_COMPONENT(VehicleArrow, Behaviour) {
  t.Field("target", &VehicleArrow::target);
  t.Field("arrowObject", &VehicleArrow::arrowObject);
}

namespace {
constexpr float kRadToDeg = 57.29578f;
}

void VehicleArrow::Start() {
  if (arrowObject) {
    arrowObject->transform().set_localScale(Vector3::zero());
    arrowObject->SetActive(false);
  }
  state_ = false;
}

void VehicleArrow::SetTarget(Transform* _target) {
  target = _target;
  SetState(_target != nullptr);
}

void VehicleArrow::SetState(bool s) {
  // Update asks for a state every frame; without this test the tween would restart each time and
  // never finish.
  if (s == state_) return;
  state_ = s;
  if (!arrowObject) return;
  Transform& arrow = arrowObject->transform();
  // A hide still running would switch the arrow off on completion, even after it had been shown
  // again.
  Tweens::Kill(&arrow);
  if (s) {
    arrowObject->SetActive(true);
    Tweens::Scale(arrow, Vector3::one(), kPopSeconds).SetEase(Ease::OutBack);
  } else {
    GameObject* visual = arrowObject.get();
    Tweens::Scale(arrow, Vector3::zero(), kPopSeconds).SetEase(Ease::InBack).OnComplete([visual] {
      visual->SetActive(false);
    });
  }
}

void VehicleArrow::Update() {
  if (!target) {
    // A target destroyed while shown leaves nothing to point at.
    if (state_) SetState(false);
    return;
  }
  if (Vehicle* vehicle = Lazy::playerVehicle.get()) transform().set_position(vehicle->transform().position());
  Vector3 at = transform().position();
  Vector3 goal = target->position();
  if (VectorExtensions::DistanceXZ(at, goal) < kHideDistance) {
    // The target is kept, so the arrow returns once the vehicle moves away.
    SetState(false);
    return;
  }
  SetState(true);
  // A goal along +z gives atan2(-10, 0) = -90, so yaw is 90 - 90 = 0.
  float yaw = -std::atan2(at.z - goal.z, at.x - goal.x) * kRadToDeg - 90.f;
  transform().set_rotation(Quaternion::Euler(0.f, yaw, 0.f));
}

}  // namespace ih
