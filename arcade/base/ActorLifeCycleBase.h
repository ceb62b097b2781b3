#pragma once
// What a customer does in a shop. A life cycle registers with the nearest requester above it while it is
// enabled; the requester asks it whether it wants a customer (IsRequesting) and hands it the new one
// (Begin). The framework's own life cycle asks for none; a game derives the ones its shops run.
#include "arcade/base/ActorBase.h"
#include "arcade/base/ShopBase.h"
#include "engine/core/Component.h"

namespace ih {

class ActorRequesterBase;

class ActorLifeCycleBase : public Behaviour {
 public:
  Ref<ShopBase> ownerShop;
  Ref<ActorRequesterBase> requester;

  void OnEnable() override;
  void OnDisable() override;
  virtual bool IsRequesting();
  virtual void Begin(ActorBase* customer);
};

}  // namespace ih
