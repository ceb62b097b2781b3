/*
 * Matches waiting demand jobs with free workers. Request puts a job in the pool, and RequestCR,
 * started by Start, looks at the pool once a second, gives a worker the first available job and
 * runs ActorLifeCycleCR on it. A worker's demandJob is the shared state that decides whether it is
 * free: null means free. Remove withdraws a job from the pool and from the workers already serving
 * it.
 */
#include "arcade/base/ActorManagerBase.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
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

// The shop must be found before Prepare, which searches it for supplies. Clearing the pools also
// drops jobs requested before Start.
void ActorManagerBase::Start() {
  ownerShop = GetComponentInParent<ShopBase>(true);
  supplyJobsPool.clear();
  demandJobsPool.clear();
  Prepare();
  StartCoroutine(RequestCR());
}

// One matching definition is enough; with an empty list no job is handled, so the supply pool
// stays empty.
bool ActorManagerBase::Handles(ActorSupplyJobBase& job) const {
  for (const Ref<ProductDefinitionBase>& d : productDefinitions)
    if (d && job.CheckProductDefinition(d.get())) return true;
  return false;
}

// Rebuilds the supply pool from scratch, so calling it again adds no duplicates. Without a shop it
// leaves the pool alone and warns only the first time.
void ActorManagerBase::Prepare() {
  if (!ownerShop) {
    if (!warnedNoShop_)
      Log::Warning(Str("ActorManager '", gameObject().name(), "' is in no shop: it has no supplies to send workers to"));
    warnedNoShop_ = true;
    return;
  }
  supplyJobsPool.clear();
  for (ActorSupplyJobBase* job : ownerShop->GetComponentsInChildren<ActorSupplyJobBase>(true))
    if (Handles(*job)) supplyJobsPool.emplace_back(job);
}

// A job waits in the pool at most once. One already given to a worker has left the pool, so it can
// be requested again meanwhile.
void ActorManagerBase::Request(GameObject* requester) {
  if (!requester) return;
  ActorDemandJobBase* job = requester->GetComponent<ActorDemandJobBase>();
  if (!job) return;
  if (std::none_of(demandJobsPool.begin(), demandJobsPool.end(),
                   [job](const Ref<ActorDemandJobBase>& j) { return j.get() == job; }))
    demandJobsPool.emplace_back(job);
}

// Each pass starts at most one worker: three available jobs and three free workers take three
// passes, about two seconds from first to last. If jobs wait but none is available, the worker's
// life cycle still runs, without a job, and the worker still counts as free on the next pass.
Routine ActorManagerBase::RequestCR() {
  while (true) {
    PurgeGone();
    if (!demandJobsPool.empty()) {
      if (ActorBase* worker = GetFree()) {
        SortJobs(worker);
        auto job = std::find_if(demandJobsPool.begin(), demandJobsPool.end(),
                                [](const Ref<ActorDemandJobBase>& j) { return j && j->Available(); });
        if (job != demandJobsPool.end()) {
          // The job is copied to the worker before the erase, which invalidates the iterator.
          worker->demandJob = *job;
          demandJobsPool.erase(job);
        } else {
          worker->demandJob = nullptr;
        }
        worker->SetRoutine(ActorLifeCycleCR(worker), true);
      }
    }
    co_await Wait::Seconds(1.f);
  }
}

// Leaves the jobs in the order they were requested; an override can reorder demandJobsPool for the
// given worker before the first available job is picked.
void ActorManagerBase::SortJobs(ActorBase*) {}

void ActorManagerBase::Remove(GameObject* requester) {
  if (!requester) return;
  ActorDemandJobBase* job = requester->GetComponent<ActorDemandJobBase>();
  if (!job) return;
  std::erase_if(demandJobsPool, [job](const Ref<ActorDemandJobBase>& j) { return j.get() == job; });
  for (size_t i = 0; i < actors.size(); ++i) {
    // GotoWaitQueue may run game code that changes the list; index, not iterator.
    ActorBase* actor = actors[i].get();
    if (!actor || actor->demandJob.get() != job) continue;
    // Cleared before GotoWaitQueue, so code run from there already sees the worker as free.
    actor->demandJob = nullptr;
    GotoWaitQueue(actor);
  }
}

Routine ActorManagerBase::ActorLifeCycleCR(Ref<ActorBase>) { co_await Wait::Frame(); }

bool ActorManagerBase::HasFree() {
  return std::any_of(actors.begin(), actors.end(), [](const Ref<ActorBase>& a) { return a && !a->demandJob; });
}

// Unlike HasFree, this has a side effect: the worker it returns has had all its coroutines
// stopped, so call it only to give that worker something new to do.
ActorBase* ActorManagerBase::GetFree() {
  for (const Ref<ActorBase>& a : actors)
    if (a && !a->demandJob) {
      a->StopAllCoroutines();
      return a.get();
    }
  return nullptr;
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

// Runs at the start of each pass; references can still go null between passes, so the other
// methods check for null themselves.
void ActorManagerBase::PurgeGone() {
  std::erase_if(actors, [](const Ref<ActorBase>& a) { return !a; });
  std::erase_if(demandJobsPool, [](const Ref<ActorDemandJobBase>& j) { return !j; });
  std::erase_if(supplyJobsPool, [](const Ref<ActorSupplyJobBase>& j) { return !j; });
}

}  // namespace ih
