#pragma once
// A line of actors, one behind another: slot i is `arangeOffset` (in the queue node's axes) times i from
// the node, on the ground. Whenever someone joins or leaves, everyone is placed again: actors that had
// reached their slot keep their order, and those still walking are ranked by how far they have left to
// walk, so the nearest walker gets the next free slot. An actor that reaches its slot turns to face the
// one in front. The queue moves actors only; a life cycle decides who joins (Add, after checking
// `available`) and takes the head (CanPull, Pull).
#include <utility>
#include <vector>

#include "arcade/base/ActorBase.h"
#include "engine/core/Component.h"
#include "engine/math/Quaternion.h"
#include "engine/routine/Routine.h"

namespace ih {

class ActorQueue : public Behaviour {
 public:
  // An actor has reached its slot once this close to it on the ground plane.
  static constexpr float kSettleDistance = 0.4f;

  int capacity = 1;  // -1: no limit
  Vector3 arangeOffset;
  std::vector<Ref<ActorBase>> actors;  // index 0 is the head
  RoutineHandle reorderRoutine;
  std::vector<std::pair<Ref<ActorBase>, RoutineHandle>> actorRoutines;  // the move of each walking actor
  std::vector<std::pair<Ref<ActorBase>, bool>> actorStates;  // true once at its slot and turned

  bool available() const { return capacity == -1 || static_cast<int>(actors.size()) < capacity; }

  // Joins at the back, walking. Does not check `available`.
  virtual void Add(ActorBase* actor);
  // The head leaves the line and is no longer moved by it; none when the line is empty.
  virtual ActorBase* Pull();
  // False when the actor is not in the line.
  virtual bool Remove(ActorBase* actor);
  // With `force`, whether anyone is queued; otherwise whether the head has reached its slot and turned.
  virtual bool CanPull(bool force);
  // Stops every move and starts placing the line again.
  virtual void Reorder();
  // Sends the walkers towards the first free slot one per frame, so each has its path, ranks them by
  // what they have left to walk, then moves everyone to their slot.
  virtual Routine ReorderCR();
  virtual Routine MoveReorderedactor(Ref<ActorBase> actor, Vector3 target);
  void StopActor(ActorBase* actor);

  bool settled(const ActorBase* actor) const;

 protected:
  // Where walkers head while the line is being placed, with `arrived` actors settled ahead of them.
  virtual Vector3 GatherPoint(int arrived);
  virtual Vector3 SlotPoint(int index);
  // How an actor at `index` stands once it has reached its slot; false leaves it as it is.
  virtual bool SettledFacing(int index, Quaternion& facing);

 private:
  void SetSettled(const ActorBase* actor, bool value);
  void Forget(const ActorBase* actor);
  void Purge();

  std::vector<Ref<ActorBase>> arrived_, walkers_;  // reused by ReorderCR
};

}  // namespace ih
