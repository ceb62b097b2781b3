/*
 * Empties carried stacks when a collider tagged "Player" leaves a trigger. One cleaner reaches the
 * stack through Lazy::player, another through the collider that left, and the walls variant sizes
 * its own trigger box before relying on the inherited exit handler.
 */
#include "arcade/main/PlayerProductStackerCleaner.h"

#include "arcade/base/ProductContainerBase.h"
#include "arcade/main/Player.h"
#include "arcade/main/Shop.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/Lazy.h"

namespace ih {

IH_COMPONENT(PlayerProductStackerCleaner, Behaviour) {}
IH_COMPONENT(WallsProductStackerCleaner, PlayerProductStackerCleaner) {}
IH_COMPONENT(PlayerProductContainerCleaner, Behaviour) {}

void PlayerProductStackerCleaner::OnTriggerExit(Collider& other) {
  if (!other.CompareTag("Player") || !Lazy::player) return;
  if (auto* stack = Lazy::player->GetComponent<ProductContainerBase>()) stack->DestroyAllProducts();
}

void WallsProductStackerCleaner::Start() {
  Shop* shop = GetComponentInParent<Shop>(true);
  // Without a shop or its layout no box is added or changed.
  if (!shop || !shop->layout) return;
  auto* box = GetComponent<BoxCollider>();
  if (!box) box = gameObject().AddComponent<BoxCollider>();
  const Rect floor = shop->layout->rect();
  box->isTrigger = true;
  box->center = {0, 1, 0};
  // The flat rectangle's height becomes depth along z: a 10 by 6 floor gives a box of 11 by 2 by
  // 7.
  box->size = {floor.width + 1, 2, floor.height + 1};
}

void PlayerProductContainerCleaner::OnTriggerExit(Collider& other) {
  if (!other.CompareTag("Player")) return;
  if (auto* c = other.GetComponent<ProductContainerBase>()) c->DestroyAllProducts();
}

}  // namespace ih
