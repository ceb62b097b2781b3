/*
 * Ties a life cycle's registration with its requester to being enabled, and supplies defaults that
 * ask for no customer and ignore one handed over.
 */
#include "arcade/base/ActorLifeCycleBase.h"

#include "arcade/base/ActorRequesterBase.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(ActorLifeCycleBase, Behaviour) {
  t.Field("ownerShop", &ActorLifeCycleBase::ownerShop);
  t.Field("requester", &ActorLifeCycleBase::requester);
}

void ActorLifeCycleBase::OnEnable() {
  ownerShop = GetComponentInParent<ShopBase>(true);
  requester = GetComponentInParent<ActorRequesterBase>(true);
  if (requester) requester->Register(this);
}

// Uses the requester stored by OnEnable, so registration and removal reach the same one.
void ActorLifeCycleBase::OnDisable() {
  if (requester) requester->Unregister(this);
}

bool ActorLifeCycleBase::IsRequesting() { return false; }

void ActorLifeCycleBase::Begin(ActorBase*) {}

}  // namespace ih
