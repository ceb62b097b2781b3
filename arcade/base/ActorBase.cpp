#include "arcade/base/ActorBase.h"

#include "arcade/base/ActorDemandJobBase.h"
#include "engine/core/GameObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(ActorBase, Behaviour) {
  t.Field("animator", &ActorBase::animator);
  t.Field("agent", &ActorBase::agent);
  t.Field("container", &ActorBase::container);
  t.Field("demandJob", &ActorBase::demandJob);
}

void ActorBase::Awake() {
  animator = GetComponent<Animator>();
  agent = GetComponent<NavMeshAgent>();
  container = GetComponent<ProductContainerBase>();
}

RoutineHandle ActorBase::SetRoutine(Routine routine, bool stopAll) {
  if (stopAll) StopAllCoroutines();
  return StartCoroutine(std::move(routine));
}

}  // namespace ih
