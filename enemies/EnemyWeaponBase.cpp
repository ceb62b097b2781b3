/*
 * Holds what the weapons share: finding the owner, timing the shots and falling apart at the end.
 * A weapon's update asks CooldownElapsed, which either passes the shot to the listener or tells
 * the weapon to fire itself; the derived Fire then sets the cooldown back to 0.
 */
#include "enemies/EnemyWeaponBase.h"

#include "enemies/EnemyBase.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Renderer.h"

namespace ih {

IH_COMPONENT(EnemyWeaponBase, Behaviour) { t.Field("active", &EnemyWeaponBase::active); }

void EnemyWeaponBase::Init() {
  active = true;
  ownerEnemy = GetComponentInParent<EnemyBase>(true);
  ownerTag = ownerEnemy ? ownerEnemy->tag() : tag();
}

void EnemyWeaponBase::Init(std::function<void()> _fireListener) {
  FireListener = std::move(_fireListener);
  // A virtual call, so a derived weapon's own Init runs as well.
  Init();
}

bool EnemyWeaponBase::CooldownElapsed(float fireRate) {
  if (!active) return false;
  cooldown += Time::deltaTime();
  if (cooldown <= fireRate) return false;
  // Parked before the listener is called, so a Fire made from inside it can still reset the
  // cooldown to 0. While parked, the weapon does not ask again in every step.
  cooldown = kParkedCooldown;
  if (FireListener) {
    FireListener();
    return false;
  }
  return true;
}

void EnemyWeaponBase::Fire(Vector3 _targetPos, Vector3 _startVelocity, const std::string& _ownerTag) {
  (void)_targetPos;
  (void)_startVelocity;
  (void)_ownerTag;
}

void EnemyWeaponBase::SelfDestroy() {
  active = false;
  GameObject& self = gameObject();
  bool selfFalls = false;
  for (MeshRenderer* r : GetComponentsInChildren<MeshRenderer>()) {
    if (!r->enabled()) continue;
    GameObject& piece = r->gameObject();
    // A mesh on the weapon's own object: the whole weapon is the falling piece.
    if (&piece == &self) {
      // Its own fall waits until the loop has detached the other pieces, which then drop
      // separately.
      selfFalls = true;
      continue;
    }
    Fall(piece);
  }
  if (selfFalls)
    Fall(self);
  else
    Destroy(&self);
}

void EnemyWeaponBase::Fall(GameObject& piece) {
  piece.transform().SetParent(nullptr, true);
  // Something to land on, or the piece would sink through the ground.
  if (!piece.GetComponent<Collider>()) piece.AddComponent<BoxCollider>();
  Rigidbody* body = piece.GetComponent<Rigidbody>();
  if (!body) body = piece.AddComponent<Rigidbody>();
  body->set_velocity({0.f, kPieceUpSpeed, 0.f});
  Destroy(&piece, kPieceSeconds);
}

}  // namespace ih
