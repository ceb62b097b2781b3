/*
 * Runs an actor's movement as coroutines on the actor itself. Walk wraps WalkCR in SetRoutine,
 * which can first stop whatever the actor was doing, and WalkCR asks Reached each frame whether
 * the walk is over. The components these use are looked up once, in Awake.
 */
#include "arcade/base/ActorBase.h"

#include "arcade/base/ActorDemandJobBase.h"
#include "arcade/base/VectorExtensions.h"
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
  // Stopping comes first; the other way round, the new routine would be stopped too.
  if (stopAll) StopAllCoroutines();
  return StartCoroutine(std::move(routine));
}

RoutineHandle ActorBase::Walk(Vector3 target, std::string walkTrigger, std::string idleTrigger, bool stopAll) {
  return SetRoutine(WalkCR(target, std::move(walkTrigger), std::move(idleTrigger)), stopAll);
}

// Tries the flat distance first, then what is left of the agent's path. With `within` 0.5,
// standing exactly 0.5 away counts only when `inclusive`.
bool ActorBase::Reached(Vector3 target, float within, bool inclusive) const {
  const float flat = VectorExtensions::DistanceXZ(transform().position(), target);
  if (inclusive ? flat <= within : flat < within) return true;
  // The crowd ends a path at the reachable point nearest to the target.
  if (!agent || !agent->isActiveAndEnabled() || !agent->hasPath() || agent->pathPending()) return false;
  const float left = agent->remainingDistance();
  return inclusive ? left <= within : left < within;
}

Routine ActorBase::WalkCR(Vector3 target, std::string walkTrigger, std::string idleTrigger) {
  co_await Wait::EndOfFrame();
  if (animator && !walkTrigger.empty()) animator->SetTrigger(walkTrigger);
  // An agent that is not on the mesh yet (the mesh is still being built) is sent again each frame.
  bool sent = agent && agent->SetDestination(target);
  // Reached is asked only once SetDestination has accepted this target, since a path left from an
  // earlier walk could otherwise end this one. Until then only the flat distance counts, so an
  // actor without an agent waits here until it is within kArriveDistance or the routine is
  // stopped.
  while (true) {
    co_await Wait::EndOfFrame();
    if (sent && Reached(target, kArriveDistance, true)) break;
    if (!sent) {
      if (VectorExtensions::DistanceXZ(transform().position(), target) <= kArriveDistance) break;
      sent = agent && agent->SetDestination(target);
    }
  }
  if (animator && !idleTrigger.empty()) animator->SetTrigger(idleTrigger);
  co_await Wait::EndOfFrame();
}

}  // namespace ih
