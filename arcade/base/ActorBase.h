#pragma once
// A figure of a shop that walks on the navigation mesh and carries a product container: a worker of an
// actor manager or a customer. Product places run their exchange routine on the actor, so it ends with
// the actor.
#include "arcade/base/ProductContainerBase.h"
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/routine/Routine.h"

namespace ih {

class ActorDemandJobBase;

class ActorBase : public Behaviour {
 public:
  Ref<Animator> animator;
  Ref<NavMeshAgent> agent;
  Ref<ProductContainerBase> container;  // what the actor carries
  Ref<ActorDemandJobBase> demandJob;    // the demand it serves; none while free

  // Takes the animator, agent and container from the actor's own object.
  void Awake() override;
  // Runs `routine` on the actor, first stopping every routine it runs when `stopAll`.
  virtual RoutineHandle SetRoutine(Routine routine, bool stopAll);
};

}  // namespace ih
