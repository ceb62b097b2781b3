/*
 * Polls one container and passes its need for goods to the shop's worker managers. Start finds the
 * shop, the demand job and the managers that share a product with it, then starts DemandCR, which
 * requests or withdraws the demand at each look.
 */
#include "arcade/main/SupplyDemander.h"

#include <algorithm>

#include "arcade/base/OrvoConfigurableAttribute.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(SupplyDemander, Behaviour) {
  OrvoConfigurableAttribute::Mark(t);
  t.Field("waitTime", &SupplyDemander::waitTime);
}

void SupplyDemander::Start() {
  shop_ = GetComponentInParent<ShopBase>(true);
  demand_ = GetComponentInChildren<ActorDemandJobBase>(true);
  // The order matters: demand_ is tested before its members are read, and the first missing piece
  // is the one named in the warning.
  const char* missing = !shop_                 ? "a shop above it"
                        : !demand_             ? "a demand job"
                        : !demand_->allocater ? "a product allocater beside its demand job"
                        : !demand_->container ? "a product container beside its demand job"
                                              : nullptr;
  if (missing) {
    Log::Warning(Str("SupplyDemander '", gameObject().name(), "' has no ", missing, "; it asks for no workers"));
    return;
  }
  // The managers are gathered once here, so one added to the shop later is not asked.
  managers_.clear();
  for (ActorManagerBase* m : shop_->GetComponentsInChildren<ActorManagerBase>())
    if (m->SharesDefinition(demand_->allocater->definitions)) managers_.emplace_back(m);
  StartCoroutine(DemandCR());
}

bool SupplyDemander::Holds(const ActorManagerBase& manager) const {
  const auto& pool = manager.demandJobsPool;
  return std::any_of(pool.begin(), pool.end(), [this](const Ref<ActorDemandJobBase>& j) { return j == demand_; });
}

Routine SupplyDemander::DemandCR() {
  while (true) {
    // The wait comes first, so the first look happens waitTime seconds after Start.
    co_await Wait::Seconds(waitTime);
    if (!demand_ || !demand_->container) co_return;
    // The demand may sit below this object: the managers look it up on the object they are given.
    if (demand_->container->Available()) {
      // One holder is enough to block a new request, so a demand already pooled is not handed to a
      // second manager.
      if (std::none_of(managers_.begin(), managers_.end(), [this](const Ref<ActorManagerBase>& m) { return m && Holds(*m); })) {
        for (const Ref<ActorManagerBase>& m : managers_)
          if (m && m->HasFree()) {
            m->Request(&demand_->gameObject());
            break;
          }
      }
    } else {
      // There is no break here, unlike in the request loop: every manager holding the demand has
      // to drop it.
      for (const Ref<ActorManagerBase>& m : managers_)
        if (m && Holds(*m)) m->Remove(&demand_->gameObject());
    }
  }
}

}  // namespace ih
