#include "arcade/base/ActorManagerBase.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(ActorManagerBase, Behaviour) {
  t.Field("actorWaitQueue", &ActorManagerBase::actorWaitQueue);
  t.Field("productDefinitions", &ActorManagerBase::productDefinitions);
  t.Field("supplyJobsPool", &ActorManagerBase::supplyJobsPool);
  t.Field("demandJobsPool", &ActorManagerBase::demandJobsPool);
  t.Field("actors", &ActorManagerBase::actors);
  t.Field("ownerShop", &ActorManagerBase::ownerShop);
}

void ActorManagerBase::Remove(GameObject* requester) {
  if (!requester) return;
  ActorDemandJobBase* job = requester->GetComponent<ActorDemandJobBase>();
  if (!job) return;
  std::erase_if(demandJobsPool, [job](const Ref<ActorDemandJobBase>& j) { return j.get() == job; });
  for (const Ref<ActorBase>& actor : actors) {
    if (!actor || actor->demandJob.get() != job) continue;
    actor->demandJob = nullptr;
    GotoWaitQueue(actor.get());
  }
}

void ActorManagerBase::GotoWaitQueue(ActorBase* actor) {
  if (!actor) return;
  if (actor->agent) actor->agent->ResetPath();
  actor->StopAllCoroutines();
}

bool ActorManagerBase::SharesDefinition(const std::vector<Ref<ProductDefinitionBase>>& definitions) const {
  for (const Ref<ProductDefinitionBase>& d : definitions)
    for (const Ref<ProductDefinitionBase>& mine : productDefinitions)
      if (d && d == mine) return true;
  return false;
}

}  // namespace ih
