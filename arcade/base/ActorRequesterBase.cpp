/*
 * Runs one endless coroutine, begun in Start, that hands a fresh copy of the template to a
 * registered life cycle asking for a customer. Register and Unregister change the list while the
 * coroutine waits, so each look works from the list as it stands then. The limit is checked by
 * counting the spawn node's children, which works because every copy is made under that same node.
 */
#include "arcade/base/ActorRequesterBase.h"

#include <algorithm>

#include "arcade/base/ActorLifeCycleBase.h"
#include "arcade/base/BehaviourExtensions.h"
#include "arcade/base/ListExtensions.h"
#include "arcade/base/OrvoConfigurableAttribute.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(ActorRequesterBase, Behaviour) {
  OrvoConfigurableAttribute::Mark(t);
  t.Field("actorTemplate", &ActorRequesterBase::actorTemplate);
  t.Field("spawnTransform", &ActorRequesterBase::spawnTransform);
  t.Field("waitTime", &ActorRequesterBase::waitTime);
  t.Field("actorLimit", &ActorRequesterBase::actorLimit);
}

void ActorRequesterBase::Start() { StartCoroutine(SpawnCR()); }

void ActorRequesterBase::Register(ActorLifeCycleBase* lifeCycle) {
  if (!lifeCycle) return;
  std::erase_if(actorLifeCycles, [](const Ref<ActorLifeCycleBase>& l) { return !l; });
  if (std::none_of(actorLifeCycles.begin(), actorLifeCycles.end(),
                   [lifeCycle](const Ref<ActorLifeCycleBase>& l) { return l.get() == lifeCycle; }))
    actorLifeCycles.emplace_back(lifeCycle);
}

void ActorRequesterBase::Unregister(ActorLifeCycleBase* lifeCycle) {
  std::erase_if(actorLifeCycles,
                [lifeCycle](const Ref<ActorLifeCycleBase>& l) { return !l || l.get() == lifeCycle; });
}

Routine ActorRequesterBase::SpawnCR() {
  co_await Wait::EndOfFrame();
  while (true) {
    co_await Wait::Seconds(waitTime);
    // A life cycle may have gone during the wait, and the loop below dereferences every entry
    // without a check.
    std::erase_if(actorLifeCycles, [](const Ref<ActorLifeCycleBase>& l) { return !l; });
    if (actorLifeCycles.empty()) continue;
    // With a limit of 3, three children under the spawn node skip this look, and the next follows
    // after another waitTime. Any child counts, whether or not it is a customer.
    if (actorLimit != -1 && customerCount() >= actorLimit) continue;
    requesting_.clear();
    for (const Ref<ActorLifeCycleBase>& l : actorLifeCycles)
      if (l->IsRequesting()) requesting_.push_back(l.get());
    if (requesting_.empty()) continue;
    // Checked after the requests, so the single warning appears only once a customer is really
    // wanted.
    if (!actorTemplate) {
      if (!warnedNoTemplate_) Log::Warning(Str("ActorRequester '", gameObject().name(), "' has no actorTemplate"));
      warnedNoTemplate_ = true;
      continue;
    }
    ActorLifeCycleBase* chosen = ListExtensions::GetRandom(requesting_);
    // Making the copy can run other code that destroys the chosen life cycle; the Ref then reads
    // as empty, where the raw pointer would dangle.
    Ref<ActorLifeCycleBase> keep = chosen;
    ActorBase* customer = BehaviourExtensions::OrvoInstantiate(this, actorTemplate, &spawnParent());
    if (customer && keep) keep->Begin(customer);
  }
}

}  // namespace ih
