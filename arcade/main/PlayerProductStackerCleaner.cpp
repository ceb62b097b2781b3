#include "arcade/main/PlayerProductStackerCleaner.h"

#include "arcade/base/ProductContainerBase.h"
#include "arcade/main/Player.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/Lazy.h"

namespace ih {

IH_COMPONENT(PlayerProductStackerCleaner, Behaviour) {}
IH_COMPONENT(PlayerProductContainerCleaner, Behaviour) {}

void PlayerProductStackerCleaner::OnTriggerExit(Collider& other) {
  if (!other.CompareTag("Player") || !Lazy::player) return;
  if (auto* stack = Lazy::player->GetComponent<ProductContainerBase>()) stack->DestroyAllProducts();
}

void PlayerProductContainerCleaner::OnTriggerExit(Collider& other) {
  if (!other.CompareTag("Player")) return;
  if (auto* c = other.GetComponent<ProductContainerBase>()) c->DestroyAllProducts();
}

}  // namespace ih
