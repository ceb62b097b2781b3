#pragma once
// A figure of a shop that walks on the navigation mesh and carries a product container: a worker of an
// actor manager or a customer. Product places run their exchange routine on the actor, so it ends with
// the actor.
#include <string>

#include "arcade/base/ProductContainerBase.h"
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/math/Vector.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/routine/Routine.h"

namespace ih {

class ActorDemandJobBase;

class ActorBase : public Behaviour {
 public:
  // A walk is over once the actor stands this close to its target on the ground plane.
  static constexpr float kArriveDistance = 0.5f;

  Ref<Animator> animator;
  Ref<NavMeshAgent> agent;
  Ref<ProductContainerBase> container;  // what the actor carries
  Ref<ActorDemandJobBase> demandJob;    // the demand it serves; none while free

  // Takes the animator, agent and container from the actor's own object.
  void Awake() override;
  // Runs `routine` on the actor, first stopping every routine it runs when `stopAll`.
  virtual RoutineHandle SetRoutine(Routine routine, bool stopAll);
  // Walks to `target` (WalkCR) as a routine of the actor; `co_await` the handle to wait for the arrival.
  virtual RoutineHandle Walk(Vector3 target, std::string walkTrigger, std::string idleTrigger, bool stopAll);
  // Waits a frame, fires `walkTrigger` and heads for `target`, then fires `idleTrigger` once within
  // kArriveDistance of it (flat distance) and ends a frame later. Empty triggers are not fired.
  virtual Routine WalkCR(Vector3 target, std::string walkTrigger, std::string idleTrigger);

  // Standing within `within` of `target` on the ground plane (`inclusive`: at exactly `within` too), or
  // at the end of the path the mesh allows towards it when that end is farther off: a target inside an
  // obstacle or beside the mesh would otherwise keep the actor walking for ever.
  bool Reached(Vector3 target, float within, bool inclusive) const;
};

// Where an actor stands to be served at a job (a demand or supply job): its walk node, or the place
// itself without one.
template <typename Job>
Vector3 WalkPoint(Job& job) {
  const Transform* t = job.WalkTransform();
  return t ? t->position() : job.transform().position();
}

}  // namespace ih
