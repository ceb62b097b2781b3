/*
 * Drives the player figure from the stick and keeps its position between runs. Awake publishes the
 * figure in Lazy::player when its object is active; Start then fetches the components and, with
 * permanentPosition, restores the position that OnApplicationFocus saved. Each Update goes from
 * stick to speed, then heading, step and facing.
 */
#include "arcade/main/Player.h"

#include <cmath>

#include "arcade/base/OrvoConfigurableAttribute.h"
#include "arcade/base/ProductContainerBase.h"
#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/prefs/Prefs.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/Lazy.h"

namespace ih {

IH_RECORD(PlayerPositionSaveData) {
  t.Field("x", &PlayerPositionSaveData::x);
  t.Field("y", &PlayerPositionSaveData::y);
  t.Field("z", &PlayerPositionSaveData::z);
}

IH_COMPONENT(Player, Behaviour) {
  OrvoConfigurableAttribute::Mark(t);
  t.Field("animator", &Player::animator);
  t.Field("rbody", &Player::rbody);
  t.Field("joystick", &Player::joystick);
  t.Field("permanentPosition", &Player::permanentPosition);
  t.Field("speed", &Player::speed);
  t.Field("currentSpeed", &Player::currentSpeed);
  t.Field("acceleration", &Player::acceleration);
  t.Field("canInteract", &Player::canInteract);
}

Vector3 Player::permanetPosition() const {
  // The record starts at its default of (-10, 0, 0), which stands when the store has nothing under
  // the key.
  PlayerPositionSaveData p;
  Prefs::GetRecord(kPositionKey, p);
  return {p.x, p.y, p.z};
}

void Player::set_permanetPosition(Vector3 value) {
  Prefs::SetRecord(kPositionKey, PlayerPositionSaveData{value.x, value.y, value.z});
}

void Player::Awake() {
  // A model waiting on a hidden object (the character creator's) is not the scene's player.
  if (gameObject().activeInHierarchy()) Lazy::player = this;
}

void Player::Start() {
  animator = GetComponent<Animator>();
  rbody = GetComponent<Rigidbody>();
  if (permanentPosition) transform().set_position(permanetPosition());
}

void Player::OnApplicationFocus(bool focused) {
  if (!focused && permanentPosition) set_permanetPosition(transform().position());
}

void Player::Update() {
  if (!joystick) return;
  const Vector2 direction = joystick->Direction();
  if (direction.magnitude() > 1) canInteract = true;
  const float dt = Time::deltaTime();
  const float a = acceleration * dt;
  // The squared length is tested, so a stick shorter than 0.00001 counts as at rest and keeps the
  // last heading; atan2 of a near-zero stick would give an arbitrary one.
  if (direction.sqrMagnitude() < 1e-10f) {
    currentSpeed = Mathf::Clamp(currentSpeed - a, 0.f, speed);
    if (animator) animator->SetFloat("Speed", 0);
  } else {
    currentSpeed = Mathf::Clamp(currentSpeed + a, 0.f, speed);
    const float target = std::atan2(direction.y, direction.x) * Mathf::Rad2Deg;
    // LerpAngle takes the short way round the 360-degree wrap. A frame of 0.02 s covers 0.3 of the
    // remaining turn, and the clamp stops frames longer than 1/15 s from overshooting.
    angle = Mathf::LerpAngle(angle, target, Mathf::Clamp01(dt * 15));
    transform().set_position(transform().position() + transform().forward() * (currentSpeed * dt));
    if (animator) animator->SetFloat("Speed", 1);
  }
  const float cameraYaw = Lazy::mainCameraTransform ? Lazy::mainCameraTransform->eulerAngles().y : 0.f;
  // Stick angles run counter-clockwise from the right, yaw clockwise from forward. Stick up (90)
  // gives yaw 0 plus the camera's; stick right (0) gives 90 plus it.
  transform().set_localRotation(Quaternion::Euler(0, 90 - angle + cameraYaw, 0));
}

void Player::SetStackState(ProductContainerBase* container) {
  if (animator && container) animator->SetLayerWeight(1, container->productCount() > 0 ? 1.f : 0.f);
}

}  // namespace ih
