/*
 * Adjusts walk targets before the base class walks, and switches the carrying layer between
 * weights 0 and 1.
 */
#include "arcade/main/Actor.h"

#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(Actor, ActorBase) {}

Routine Actor::WalkCR(Vector3 target, std::string walkTrigger, std::string idleTrigger) {
  // The target is a copy, so the caller's vector keeps its height.
  target.y = 0;
  return ActorBase::WalkCR(target, std::move(walkTrigger), std::move(idleTrigger));
}

void Actor::SetStackState(ProductContainerBase* stack) {
  if (animator && stack) animator->SetLayerWeight(1, stack->productCount() > 0 ? 1.f : 0.f);
}

}  // namespace ih
