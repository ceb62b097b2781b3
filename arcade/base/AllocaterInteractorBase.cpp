/*
 * Turns trigger contacts into Activate and Deactivate calls on the product place found in Awake.
 * Both handlers resolve the player through PlayerObject, so entering and leaving use the same
 * rule, and colliders without the Player tag are ignored.
 */
#include "arcade/base/AllocaterInteractorBase.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(AllocaterInteractorBase, Behaviour) { t.Field("allocater", &AllocaterInteractorBase::allocater); }

GameObject* AllocaterInteractorBase::PlayerObject(Collider& other) {
  if (!other.CompareTag("Player")) return nullptr;
  if (Rigidbody* body = other.attachedRigidbody()) return &body->gameObject();
  return &other.gameObject();
}

// The lookup replaces any value the field held before; when it finds no place, both trigger
// handlers do nothing.
void AllocaterInteractorBase::Awake() { allocater = GetComponentInParent<ProductAllocaterBase>(true); }

void AllocaterInteractorBase::OnTriggerEnter(Collider& other) {
  if (GameObject* player = PlayerObject(other); player && allocater) allocater->Activate(player);
}

void AllocaterInteractorBase::OnTriggerExit(Collider& other) {
  if (GameObject* player = PlayerObject(other); player && allocater) allocater->Deactivate(player);
}

}  // namespace ih
