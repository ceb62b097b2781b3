/*
 * Hires workers and drives each through its round: fetch from supply jobs, deliver to a demand
 * job, then take another demand that accepts the leftovers or return to the waiting line.
 * ActorLifeCycleCR runs the round and expects `demandJob` to be set on the worker; it awaits
 * GetProducts, which awaits PullProduct at each stop. The routines hold Refs and check them again
 * after waiting, since worker, place or manager may vanish meanwhile. Upgrade levels are kept in
 * the manager, so later hires receive them too.
 */
#include "arcade/main/ActorManager.h"

#include <algorithm>

#include "arcade/base/ActorMarkers.h"
#include "arcade/base/BehaviourExtensions.h"
#include "arcade/base/ListExtensions.h"
#include "arcade/base/OrvoConfigurableAttribute.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(ActorManager, ActorManagerBase) {
  // Upgrades reach the three Change methods by name.
  OrvoConfigurableAttribute::Mark(t);
  t.Field("employeeActorTemplate", &ActorManager::employeeActorTemplate);
  t.Field("currentActorCapacity", &ActorManager::currentActorCapacity);
  t.Field("currentActorSpeed", &ActorManager::currentActorSpeed);
  t.Method("ChangeActorCount", &ActorManager::ChangeActorCount);
  t.Method("ChangeActorCapacity", &ActorManager::ChangeActorCapacity);
  t.Method("ChangeActorSpeed", &ActorManager::ChangeActorSpeed);
}

namespace {

// Each level adds a fifth of the base speed, not of the previous one: level 2 gives 1.4 times the
// base.
float SpeedAt(int level) { return ActorManager::kBaseSpeed * (1.f + 0.2f * static_cast<float>(level)); }

// The first product of the demand's list that the worker already carries.
ProductDefinitionBase* AlreadyCarried(const ActorDemandJobBase& demand, ProductContainerBase& carried) {
  if (!demand.allocater) return nullptr;
  for (const Ref<ProductDefinitionBase>& d : demand.allocater->definitions)
    if (d && carried.HasProduct(d.get())) return d.get();
  return nullptr;
}

bool TakesSomethingOf(ActorDemandJobBase& job, const ProductContainerBase& carried) {
  for (const Ref<ProductItem>& item : carried.products)
    if (item && item->definition && job.CheckProductDefinition(item->definition.get())) return true;
  return false;
}

}  // namespace

// A place with both a demand and a supply job serves only actors with a DemanderActorBase. Other
// workers would otherwise carry off what had been delivered there. Places with one job, or no
// allocater, supply anyone.
bool ActorManager::SuppliesTo(const ActorSupplyJobBase& supply, const ActorBase& actor) {
  const ProductAllocaterBase* place = supply.allocater.get();
  if (!place || !place->demandJob || !place->supplyJob) return true;
  return actor.GetComponent<DemanderActorBase>() != nullptr;
}

void ActorManager::ApplyUpgrades(ActorBase& actor) const {
  // Until the first speed upgrade, a worker keeps the speed its own agent came with.
  if (speedUpgraded_ && actor.agent) actor.agent->speed = SpeedAt(currentActorSpeed);
  if (!employeeActorTemplate || !actor.container) return;
  const auto* model = employeeActorTemplate->GetComponent<ProductContainerSequencerBase>();
  ProductContainerSequencerBase* stack = actor.container->sequencer();
  if (!model || !stack) return;
  // Starts from the template's capacity, not the worker's current one, so repeated calls do not
  // add up: 4 at level 2 gives 6 every time. A negative capacity has no limit and is left alone.
  const int base = const_cast<ProductContainerSequencerBase*>(model)->GetCapacity();
  if (base >= 0) stack->SetCapacity(base + std::max(currentActorCapacity, 0));
}

Actor* ActorManager::CreateActor() {
  if (!employeeActorTemplate) {
    if (!warnedNoTemplate_) Log::Warning(Str("ActorManager '", gameObject().name(), "' has no employeeActorTemplate"));
    warnedNoTemplate_ = true;
    return nullptr;
  }
  Transform* line = actorWaitQueue ? actorWaitQueue.get() : &transform();
  Actor* actor = BehaviourExtensions::OrvoInstantiate(this, employeeActorTemplate, line);
  if (!actor) return nullptr;
  // Must come before GotoWaitQueue, which derives the place in line from the index in this list.
  actors.emplace_back(actor);
  ApplyUpgrades(*actor);
  GotoWaitQueue(actor);
  Log::Info(Str(gameObject().name(), ": a worker hired, ", actors.size(), " in all"));
  return actor;
}

void ActorManager::ChangeActorCount(int level) {
  // Gone workers must not count towards the level, or they would never be replaced.
  PurgeGone();
  // Only hires: level 3 with five workers changes nothing. A failed creation ends the loop, which
  // would otherwise never finish.
  while (static_cast<int>(actors.size()) < level)
    if (!CreateActor()) break;
}

void ActorManager::ChangeActorCapacity(int level) {
  // The level replaces the old one, and workers hired later read it from here.
  currentActorCapacity = level;
  for (const Ref<ActorBase>& a : actors)
    if (a) ApplyUpgrades(*a);
  Log::Info(Str(gameObject().name(), ": workers carry ", level, " more"));
}

void ActorManager::ChangeActorSpeed(int level) {
  currentActorSpeed = level;
  speedUpgraded_ = true;
  for (const Ref<ActorBase>& a : actors)
    if (a && a->agent) a->agent->speed = SpeedAt(level);
  Log::Info(Str(gameObject().name(), ": workers walk at ", SpeedAt(level), " units a second"));
}

const std::vector<Ref<ActorSupplyJobBase>>& ActorManager::RearrangedJobProducersPool() {
  // Shuffles a copy, so the pool keeps its order. The next call overwrites the result, so callers
  // must not hold it across a wait.
  rearranged_.assign(supplyJobsPool.begin(), supplyJobsPool.end());
  ListExtensions::Shuffle(rearranged_);
  return rearranged_;
}

Vector3 ActorManager::WaitPlace(const ActorBase* actor) const {
  const Transform& line = actorWaitQueue ? *actorWaitQueue : transform();
  const auto it = std::find_if(actors.begin(), actors.end(), [actor](const Ref<ActorBase>& a) { return a.get() == actor; });
  // One unit per index along the line's forward axis: the third worker stands 2 units from its
  // start. An actor not in the list gets the place behind the last.
  return line.position() + line.forward() * static_cast<float>(it - actors.begin());
}

void ActorManager::GotoWaitQueue(ActorBase* actor) {
  if (!actor) return;
  actor->Walk(WaitPlace(actor), "Walk", "Idle", true);
}

Routine ActorManager::PullProduct(Ref<ActorBase> actor, Ref<ActorSupplyJobBase> supply) {
  if (!actor || !actor->container || !supply) co_return;
  // Nothing at the place could hand the item over.
  if (!supply->allocater) co_return;
  // Taken before Activate, so that an item handed over at once counts too.
  const int before = actor->container->productCount();
  supply->Activate(&actor->gameObject());
  // Ends with the first item gained, from 2 to 3 for instance, or when the supply runs out, so the
  // caller cannot assume that something was received.
  while (actor && actor->container && supply && actor->container->productCount() <= before && supply->Available())
    co_await Wait::Frame();
  if (actor && supply) supply->Deactivate(&actor->gameObject());
}

Routine ActorManager::GetProducts(Ref<ActorBase> actor, Ref<ProductDefinitionBase> requestedProduct) {
  // The routine can outlast the manager, so members may be used after a wait only while this still
  // holds.
  Ref<ActorManager> self = this;
  if (!actor || !actor->container) co_return;
  Ref<ActorSupplyJobBase> supply;
  for (const Ref<ActorSupplyJobBase>& j : supplyJobsPool)
    if (j && j->gameObject().activeInHierarchy() && j->Available() && j->CheckProductDefinition(requestedProduct.get()) &&
        SuppliesTo(*j, *actor)) {
      supply = j;
      break;
    }
  if (!supply) {
    // Clearing the demand tells the waiting life cycle to stop, because its serving() check then
    // fails.
    actor->demandJob = nullptr;
    GotoWaitQueue(actor.get());
    co_return;
  }
  if (requestedProduct) {
    // Already carried, so the worker can deliver without a detour.
    if (actor->container->HasProduct(requestedProduct.get())) co_return;
    // A full stack with none of what is wanted: make room.
    if (!actor->container->Available()) actor->container->DestroyAllProducts();
    co_await actor->Walk(WalkPoint(*supply), "Walk", "Idle", false);
    if (!self || !actor) co_return;
    co_await PullProduct(actor, supply);
    if (!self || !actor || !actor->container) co_return;
  }
  // Fills the remaining room from randomly chosen supplies, whatever they give. With nothing more
  // on offer, the worker leaves with what it has.
  while (actor->container->Available()) {
    Ref<ActorSupplyJobBase> next;
    for (const Ref<ActorSupplyJobBase>& j : RearrangedJobProducersPool())
      if (j && j->gameObject().activeInHierarchy() && j->Available() && SuppliesTo(*j, *actor)) {
        next = j;
        break;
      }
    if (!next) co_return;
    co_await actor->Walk(WalkPoint(*next), "Walk", "Idle", false);
    if (!self || !actor || !actor->container) co_return;
    co_await PullProduct(actor, next);
    if (!self || !actor || !actor->container) co_return;
  }
}

Routine ActorManager::ActorLifeCycleCR(Ref<ActorBase> actor) {
  Ref<ActorManager> self = this;
  // The demand is read only after this wait, so one assigned during the same frame still counts.
  co_await Wait::EndOfFrame();
  if (!self || !actor) co_return;
  Ref<ActorDemandJobBase> demand = actor->demandJob;
  if (!demand || !actor->container) {
    actor->demandJob = nullptr;
    GotoWaitQueue(actor.get());
    co_return;
  }
  // Whatever frees the worker (no supply, a withdrawn demand) sends it to the line and stops this
  // routine, but a routine stopped while it runs goes on to its next wait: each step first checks that
  // the worker still serves this demand.
  auto serving = [&] { return self && actor && actor->container && actor->demandJob == demand; };

  // A worker that already carries something the place takes skips fetching altogether.
  Ref<ProductDefinitionBase> requested = AlreadyCarried(*demand, *actor->container);
  if (!requested) {
    if (demand->allocater && !demand->allocater->definitions.empty())
      requested = ListExtensions::GetRandom(demand->allocater->definitions);
    co_await actor->StartCoroutine(GetProducts(actor, requested));
    if (!serving()) co_return;
  }
  // The place went while the worker fetched.
  if (!demand) {
    actor->demandJob = nullptr;
    GotoWaitQueue(actor.get());
    co_return;
  }

  co_await actor->Walk(WalkPoint(*demand), "Walk", "Idle", false);
  if (!serving()) co_return;
  if (demand) {
    demand->Activate(&actor->gameObject());
    // Stays while the worker has a free item of the requested product and the place has room;
    // either running out ends the delivery.
    while (serving() && demand && requested && actor->container->HasProduct(requested.get()) && demand->Available())
      co_await Wait::Frame();
    if (!serving()) co_return;
    if (demand) demand->Deactivate(&actor->gameObject());
  }

  if (actor->container->productCount() > 0) {
    // The search below dereferences every entry, so gone jobs have to leave the pool first.
    PurgeGone();
    auto next = std::find_if(demandJobsPool.begin(), demandJobsPool.end(),
                             [&](const Ref<ActorDemandJobBase>& j) { return TakesSomethingOf(*j, *actor->container); });
    if (next != demandJobsPool.end()) {
      // Copied before the erase, which invalidates the iterator. Out of the pool, the job cannot
      // be given to a second worker.
      actor->demandJob = *next;
      demandJobsPool.erase(next);
      // Starts a fresh round for the new demand, so this one has to end here without sending the
      // worker to the line.
      actor->SetRoutine(ActorLifeCycleCR(actor), true);
      co_return;
    }
  }
  // Reached with empty hands or with goods no waiting demand takes; the worker keeps those while
  // it queues.
  actor->demandJob = nullptr;
  GotoWaitQueue(actor.get());
}

}  // namespace ih
