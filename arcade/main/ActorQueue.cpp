/*
 * Places a line of actors and moves each to its slot. Add, Pull and Remove edit `actors` and then
 * call Reorder, which cancels every move and starts ReorderCR afresh. That routine puts settled
 * actors first, ranks the walkers behind them and starts one MoveReorderedactor for each actor. A
 * finished move sets the actor's flag in `actorStates`, which CanPull reads for the head and the
 * next ReorderCR uses to tell arrived actors from walkers.
 */
#include "arcade/main/ActorQueue.h"

#include <algorithm>

#include "arcade/base/AnimatorExtensions.h"
#include "arcade/base/NavMeshExtensions.h"
#include "arcade/base/OrvoConfigurableAttribute.h"
#include "arcade/base/VectorExtensions.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/tween/Tween.h"

namespace ih {

IH_COMPONENT(ActorQueue, Behaviour) {
  OrvoConfigurableAttribute::Mark(t);
  t.Field("capacity", &ActorQueue::capacity);
  t.Field("arangeOffset", &ActorQueue::arangeOffset);
}

namespace {
Vector3 Flat(Vector3 v) { return {v.x, 0.f, v.z}; }
}  // namespace

bool ActorQueue::settled(const ActorBase* actor) const {
  for (const auto& [a, state] : actorStates)
    if (a.get() == actor) return state;
  return false;
}

void ActorQueue::SetSettled(const ActorBase* actor, bool value) {
  for (auto& [a, state] : actorStates)
    if (a.get() == actor) {
      state = value;
      return;
    }
  // No entry yet, so one is added; the cast is there because the list holds non-const Refs.
  actorStates.emplace_back(const_cast<ActorBase*>(actor), value);
}

void ActorQueue::Forget(const ActorBase* actor) {
  // Entries whose actor no longer exists go in the same sweep.
  std::erase_if(actorStates, [actor](const auto& e) { return !e.first || e.first.get() == actor; });
}

// The three lists are swept separately because each holds its own Ref to an actor, and any of
// these can go empty while the line stands.
void ActorQueue::Purge() {
  std::erase_if(actors, [](const Ref<ActorBase>& a) { return !a; });
  std::erase_if(actorStates, [](const auto& e) { return !e.first; });
  std::erase_if(actorRoutines, [](const auto& e) { return !e.first; });
}

void ActorQueue::StopActor(ActorBase* actor) {
  for (auto it = actorRoutines.begin(); it != actorRoutines.end(); ++it)
    if (it->first.get() == actor) {
      World::Current().routines().Stop(it->second);
      actorRoutines.erase(it);
      // Must return here: the erase has invalidated `it`.
      return;
    }
}

void ActorQueue::Add(ActorBase* actor) {
  if (!actor) return;
  actors.emplace_back(actor);
  // Cleared before the reorder, so that ReorderCR counts the newcomer as a walker and ranks it by
  // distance.
  SetSettled(actor, false);
  Reorder();
}

ActorBase* ActorQueue::Pull() {
  Purge();
  if (actors.empty()) return nullptr;
  // Copied out because the erase below destroys the list's own Ref.
  Ref<ActorBase> head = actors.front();
  StopActor(head.get());
  actors.erase(actors.begin());
  Forget(head.get());
  Reorder();
  return head.get();
}

bool ActorQueue::Remove(ActorBase* actor) {
  auto it = std::find_if(actors.begin(), actors.end(), [actor](const Ref<ActorBase>& a) { return a.get() == actor; });
  // The null test matters: a null actor would otherwise match a Ref in the line that has gone
  // empty.
  if (!actor || it == actors.end()) return false;
  actors.erase(it);
  StopActor(actor);
  Forget(actor);
  Reorder();
  return true;
}

bool ActorQueue::CanPull(bool force) {
  Purge();
  if (actors.empty()) return false;
  return force || settled(actors.front().get());
}

void ActorQueue::Reorder() {
  for (const auto& [actor, routine] : actorRoutines) World::Current().routines().Stop(routine);
  actorRoutines.clear();
  // An unfinished ReorderCR walks `actors` by index across frames, so it must not outlive a change
  // to the line.
  if (reorderRoutine) World::Current().routines().Stop(reorderRoutine);
  reorderRoutine = StartCoroutine(ReorderCR());
}

Vector3 ActorQueue::GatherPoint(int arrived) {
  return Flat(transform().position() + arangeOffset * static_cast<float>(arrived));
}

Vector3 ActorQueue::SlotPoint(int index) {
  // With an unrotated node at (5, 1, 0) and an offset of (0, 0, -1), slot 2 is (5, 0, -2): the
  // height is dropped.
  return Flat(transform().position() + transform().rotation() * arangeOffset * static_cast<float>(index));
}

bool ActorQueue::SettledFacing(int, Quaternion& facing) {
  // Towards the slot in front.
  const Vector3 ahead = Flat(-(transform().rotation() * arangeOffset));
  // A zero offset gives no direction to look in, so the actor keeps its heading.
  if (ahead.sqrMagnitude() < 1e-8f) return false;
  facing = Quaternion::LookRotation(ahead, Vector3::up());
  return true;
}

Routine ActorQueue::ReorderCR() {
  Purge();
  arrived_.clear();
  walkers_.clear();
  for (const Ref<ActorBase>& a : actors)
    if (settled(a.get())) arrived_.push_back(a);
  const Vector3 gather = GatherPoint(static_cast<int>(arrived_.size()));
  // Any join or leave restarts this routine, so the line does not change while it waits.
  for (size_t i = 0; i < actors.size(); ++i) {
    // Held as a Ref, since the actor may be destroyed during the waits below.
    Ref<ActorBase> a = actors[i];
    if (!a || settled(a.get())) continue;
    walkers_.push_back(a);
    if (a->agent) a->agent->SetDestination(gather);
    // The crowd plans in its step, and a short frame may have none.
    co_await Wait::FixedStep();
    co_await Wait::EndOfFrame();
  }
  // Actors destroyed during those waits must go before the sort, whose comparison dereferences
  // each one.
  std::erase_if(walkers_, [](const Ref<ActorBase>& a) { return !a; });
  std::erase_if(arrived_, [](const Ref<ActorBase>& a) { return !a; });
  // A walker without an agent, or whose path is still being worked out, ranks last.
  std::stable_sort(walkers_.begin(), walkers_.end(), [](const Ref<ActorBase>& x, const Ref<ActorBase>& y) {
    const float dx = x->agent ? NavMeshExtensions::GetPathRemainingDistance(*x->agent) : 3.4028235e38f;
    const float dy = y->agent ? NavMeshExtensions::GetPathRemainingDistance(*y->agent) : 3.4028235e38f;
    return dx < dy;
  });
  // With two settled actors and walkers 6 and 2 units away, the nearer walker gets slot 2 and the
  // other slot 3. The sort is stable, so walkers at equal distances keep their order.
  actors.assign(arrived_.begin(), arrived_.end());
  actors.insert(actors.end(), walkers_.begin(), walkers_.end());
  for (size_t i = 0; i < actors.size(); ++i) {
    ActorBase* a = actors[i].get();
    const Vector3 slot = SlotPoint(static_cast<int>(i));
    StopActor(a);
    actorRoutines.emplace_back(a, StartCoroutine(MoveReorderedactor(a, slot)));
  }
}

// Runs across many frames, so it holds the actor by Ref and tests it again after waiting. Reorder,
// Pull and Remove can stop it at any wait, in which case the settled flag is left as it was.
Routine ActorQueue::MoveReorderedactor(Ref<ActorBase> actor, Vector3 target) {
  if (!actor) co_return;
  // An actor already within 0.4 of its slot skips the walk but is still turned and marked settled.
  if (VectorExtensions::DistanceXZ(actor->transform().position(), target) > kSettleDistance) {
    if (actor->animator) AnimatorExtensions::SetTrigger(*actor->animator, "Walk", true);
    bool sent = actor->agent && actor->agent->SetDestination(target);
    co_await Wait::EndOfFrame();
    while (actor) {
      if (sent ? actor->Reached(target, kSettleDistance, false)
               : VectorExtensions::DistanceXZ(actor->transform().position(), target) < kSettleDistance)
        break;
      // Tries again each frame while there is no agent or it refused the destination; until one is
      // accepted, plain ground distance decides arrival.
      if (!sent) sent = actor->agent && actor->agent->SetDestination(target);
      co_await Wait::Frame();
    }
    if (!actor) co_return;
  }
  co_await Wait::EndOfFrame();
  // The crowd still walks the last tenths to the slot and turns the actor with its motion, which would
  // undo the turn below; it comes to rest within a moment.
  for (float waited = 0; actor && actor->agent && actor->agent->velocity().sqrMagnitude() > 1e-4f && waited < 1.f;
       waited += Time::deltaTime())
    co_await Wait::Frame();
  if (!actor) co_return;
  if (actor->animator) AnimatorExtensions::SetTrigger(*actor->animator, "Idle", true);
  const auto at = std::find(actors.begin(), actors.end(), actor);
  Quaternion facing;
  if (SettledFacing(static_cast<int>(at - actors.begin()), facing)) {
    Tween turn = Tweens::Rotate(actor->transform(), facing, 0.1f);
    co_await turn;
    if (!actor) co_return;
  }
  // Set only after the turn, so a newcomer at the head can't be pulled without `force` while it is
  // still walking or turning.
  SetSettled(actor.get(), true);
  // The move is over, so its handle is dropped and a later reorder has nothing to stop for this
  // actor.
  std::erase_if(actorRoutines, [&actor](const auto& e) { return e.first == actor; });
}

}  // namespace ih
