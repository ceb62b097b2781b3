/*
 * Checks on each update whether the car is near and slow enough, then picks what the soldier jumps
 * at: the first body part, else the driver, else nothing and it goes to Look. The choice is taken
 * off the vehicle before JumpToVehiclePart starts, so another soldier cannot pick it too. That
 * routine runs the jump, ride, tear-off, hold and drop, removing the soldier's body and navigation
 * at the start and restoring them at the end. Vehicle or soldier may be lost during a wait, so
 * each wait is followed by a check.
 */
#include "enemies/EnemyAttackBehaviour.h"

#include <algorithm>

#include "enemies/EnemyCharacter.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Instantiate.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Renderer.h"
#include "engine/tween/Tween.h"
#include "game/Lazy.h"
#include "game/Level.h"
#include "vehicle/Health.h"
#include "vehicle/Vehicle.h"
#include "vehicle/VehicleBodyPart.h"

namespace ih {

IH_COMPONENT(EnemyAttackBehaviour, EnemyBehaviourBase) {
  t.Field("distanceToJump", &EnemyAttackBehaviour::distanceToJump);
  t.Field("minVelocityToJump", &EnemyAttackBehaviour::minVelocityToJump);
  t.Field("tierOffduration", &EnemyAttackBehaviour::tierOffduration);
  t.Field("rollingAfterTierOffDuration", &EnemyAttackBehaviour::rollingAfterTierOffDuration);
}

void EnemyAttackBehaviour::Init() {
  active = true;
  enemyCharacterOwner = GetComponent<EnemyCharacter>();
}

void EnemyAttackBehaviour::UpdateBehaviour() {
  EnemyCharacter* soldier = enemyCharacterOwner.get();
  if (!soldier || soldier->state == EnemyState::None || riding_) return;
  Vehicle* v = Lazy::playerVehicle.get();
  if (!v) return;
  const Vector3 at = transform().position();
  if (Vector3::Distance(at, v->transform().position()) >= distanceToJump) return;
  // A car without a body counts as standing still. With the defaults of 5, a car 4.9 away at speed
  // 4.9 is jumped on, while exactly 5 in either value is refused.
  const float speed = v->rBody ? v->rBody->velocity().magnitude() : 0.f;
  if (speed >= minVelocityToJump) return;

  if (!v->bodyParts.empty()) {
    // This part must be the front entry of bodyParts, since that is the entry moved to
    // hiddenBodyParts below.
    VehicleBodyPart* part = v->GetFirstBodyPart();
    if (!part || Vector3::Distance(at, part->transform().position()) >= distanceToJump) return;
    Ref<VehicleBodyPart> taken = v->bodyParts.front();
    v->bodyParts.erase(v->bodyParts.begin());
    v->hiddenBodyParts.insert(v->hiddenBodyParts.begin(), taken);
    Transform& original = part->transform();
    // The soldier carries off a copy; the car's own part stays hidden so that healing can restore it.
    VehicleBodyPart* copy = Instantiate(*part, original.position(), original.rotation(), original.parent());
    part->gameObject().SetActive(false);
    Ref<Transform> hold = copy->attachPoint ? copy->attachPoint : Ref<Transform>(&copy->transform());
    StartCoroutine(JumpToVehiclePart(Ref<Transform>(&copy->transform()), hold, 0.f));
    return;
  }

  GameObject* driver = v->driver.get();
  if (!driver) {
    soldier->state = EnemyState::Look;
    return;
  }
  Transform& d = driver->transform();
  // kDriverAttachChild is 1, so the second child is the hold; a driver with fewer than two
  // children is held by its own transform.
  Transform* hold = d.childCount() > kDriverAttachChild ? d.GetChild(kDriverAttachChild) : &d;
  v->driver = nullptr;
  StartCoroutine(JumpToVehiclePart(Ref<Transform>(&d), Ref<Transform>(hold), 0.f));
}

Routine EnemyAttackBehaviour::JumpToVehiclePart(Ref<Transform> _bodyPart, Ref<Transform> _attachPoint,
                                                float _waitTime) {
  (void)_waitTime;
  Ref<EnemyCharacter> soldier = enemyCharacterOwner;
  Ref<Vehicle> vehicle = Lazy::playerVehicle;
  // A lost level clears the player's vehicle while its wreck is still there: that counts as gone.
  auto gone = [&vehicle] { return !vehicle || Lazy::playerVehicle.get() != vehicle.get(); };
  auto dead = [&soldier] { return !soldier || soldier->state == EnemyState::Dead; };
  if (!soldier || !_attachPoint) co_return;
  riding_ = true;

  soldier->SetActiveBehavioursState(this, false);
  if (soldier->animator) soldier->animator->SetTrigger("Jump");
  soldier->state = EnemyState::None;
  // The soldier is about to move with a new parent, so the agent and body that would move it on
  // their own go first.
  soldier->destroyRefNavAgent();
  if (soldier->rBody) Destroy(soldier->rBody.get());
  soldier->rBody = nullptr;
  Transform& self = transform();
  self.SetParent(_attachPoint.get(), true);
  // Turn and jump run together, and only the jump is awaited because the 0.5 second turn fits
  // inside its 1 second.
  Tweens::LocalRotate(self, Quaternion::identity(), kTurnOnSeconds);
  co_await Tweens::LocalJump(self, Vector3::zero(), kJumpPower, 1, kJumpSeconds);

  if (gone() || dead()) co_return;
  co_await Wait::Seconds(tierOffduration);

  if (gone() || dead()) co_return;
  soldier->rBody = soldier->gameObject().AddComponent<Rigidbody>();
  AttackWaveGroup* group = soldier->onwerAttackWaveGroup;
  // The group's scene object is read only once the current level has found the group; otherwise
  // the soldier goes to the scene root.
  GameObject* home = group && Lazy::level && Lazy::level->FindGroup(group) ? group->refSceneObject.get() : nullptr;
  // The soldier has to leave the part before the part is hung from the soldier, or each would be
  // the other's parent.
  self.SetParent(home ? &home->transform() : nullptr, true);
  if (_bodyPart) _bodyPart->SetParent(&self, true);
  // The energy is taken only now, so a soldier that dies during the jump or ride never reaches
  // this hit.
  if (Health* h = vehicle->health()) h->Hit(Vector3::zero(), vehicle->energyPerBodyPart);
  co_await Wait::Seconds(rollingAfterTierOffDuration);

  if (gone() || dead()) co_return;
  if (_bodyPart) {
    GameObject& piece = _bodyPart->gameObject();
    _bodyPart->SetParent(nullptr, true);
    MeshFilter* shape = piece.GetComponent<MeshFilter>();
    if (!shape) shape = piece.GetComponentInChildren<MeshFilter>();
    if (shape && !piece.GetComponent<Collider>()) piece.AddComponent<MeshCollider>()->meshName = shape->mesh;
    Rigidbody* body = piece.GetComponent<Rigidbody>();
    if (!body) body = piece.AddComponent<Rigidbody>();
    body->set_velocity({0.f, kDroppedPartUpSpeed, 0.f});
    Destroy(&piece, kDroppedPartSeconds);
  }
  if (soldier->animator) soldier->animator->SetTrigger("Chase");
  co_await Tweens::Rotate(self, Quaternion::identity(), kLandTurnSeconds);

  if (gone()) co_return;
  riding_ = false;
  if (dead()) co_return;
  if (soldier->rBody) {
    soldier->rBody->interpolation = RigidbodyInterpolation::Interpolate;
    // Tipping about X and Z is locked, which leaves the soldier free to turn about Y.
    soldier->rBody->constraints = RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ;
  }
  soldier->GenerateRefNavAgent();
  soldier->state = EnemyState::Chase;
  soldier->SetActiveBehavioursState(nullptr, true);
}

}  // namespace ih
