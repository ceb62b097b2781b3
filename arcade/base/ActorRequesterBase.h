#pragma once
// Makes customers: every `waitTime` seconds, while the shop has room for one more (`actorLimit` children
// under `spawnTransform`, -1 for no limit), a copy of `actorTemplate` is made and handed to one of the
// life cycles below it that asks for a customer, picked at random.
#include <vector>

#include "arcade/base/ActorBase.h"
#include "engine/core/Component.h"
#include "engine/routine/Routine.h"

namespace ih {

class ActorLifeCycleBase;

class ActorRequesterBase : public Behaviour {
 public:
  Ref<ActorBase> actorTemplate;  // one customer
  Ref<Transform> spawnTransform;  // where customers appear, and under which they live; this object when unset
  std::vector<Ref<ActorLifeCycleBase>> actorLifeCycles;  // registered by the life cycles themselves
  float waitTime = 1;  // seconds between two looks
  int actorLimit = -1;

  void Start() override;
  virtual Routine SpawnCR();

  // Called by the life cycles as they are enabled and disabled. A life cycle is registered once.
  void Register(ActorLifeCycleBase* lifeCycle);
  void Unregister(ActorLifeCycleBase* lifeCycle);

  Transform& spawnParent() { return spawnTransform ? *spawnTransform : transform(); }
  // Customers living now: the children of the spawn node.
  int customerCount() { return static_cast<int>(spawnParent().childCount()); }

 private:
  std::vector<ActorLifeCycleBase*> requesting_;  // reused between looks
  bool warnedNoTemplate_ = false;
};

}  // namespace ih
